// velandra-soundgen: synthesises the sample game's sounds (WAV effects, OGG music, a MOD module).
//
// Usage: velandra-soundgen <output folder>
// Writes <output folder>/<name> for every sound below. Output is
// deterministic (fixed noise seed, fixed Ogg serial), so rebuilds are stable.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Synthesises sounds as mono float samples and encodes them to files. The generator functions mix
// tones, sweeps and noise into a Pcm, which WriteWav stores as 16-bit samples and WriteOgg
// compresses with Vorbis; WriteMod instead assembles a tracker module byte by byte. All three
// build the complete file in memory and hand it to WriteFile. The generators that use Noise share
// one global state, so main reseeds it before each job of its table; it then writes the list of
// motifs and stops at the first failure.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Pcm = std::vector<float>;  // mono, -1..1

// --- synthesis helpers ----------------------------------------------------

uint32_t g_noise = 0x1234567u;
float Noise() {
  g_noise = g_noise * 1664525u + 1013904223u;
  // The lowest bits of such a generator repeat after short periods, so bits 8 to 23 are used. 0
  // maps to -1, 0x8000 to 0 and 0xFFFF to just under 1.
  return static_cast<float>((g_noise >> 8) & 0xFFFF) / 32768.0f - 1.0f;
}

// Gain at time t in seconds: a straight rise over attack, a flat 1, then a straight fall that
// reaches 0 at length. The attack test comes first, so the rise wins where the two ramps overlap.
// With length 1 and release 0.6, t = 0.7 gives 0.3 / 0.6 = 0.5.
double Envelope(double t, double length, double attack, double release) {
  if (t < attack) return t / attack;
  if (t > length - release) return std::max(0.0, (length - t) / release);
  return 1.0;
}

// A tone with a few harmonics and an attack/release envelope.
void AddTone(Pcm& pcm, double start, double length, double freq, double gain, double brightness = 0.3) {
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>(length * kRate);
  // The buffer only ever grows and new samples start at silence, so tones may overlap and be added
  // in any order; the latest end sets the length.
  if (pcm.size() < first + count) pcm.resize(first + count, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = Envelope(t, length, 0.005, length * 0.6) * gain;
    const double w = 2 * kPi * freq * t;
    const double v = std::sin(w) + brightness * std::sin(2 * w) + brightness * 0.5 * std::sin(3 * w);
    // The three partials add up to at most 1 + 1.5 * brightness, so the division keeps one tone
    // within its gain. Overlapping tones still sum, so their gains together decide the peak.
    pcm[first + i] += static_cast<float>(env * v / (1 + 1.5 * brightness));
  }
}

Pcm Chirp(double length, double f0, double f1, double gain) {
  Pcm pcm(static_cast<size_t>(length * kRate));
  double phase = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = f0 + (f1 - f0) * t / length;
    // The phase is summed step by step because the frequency moves. Using sin(2 * pi * f * t) with
    // a changing f would sweep twice as far: 1400 to 1800 Hz would end at 2200.
    phase += 2 * kPi * f / kRate;
    pcm[i] = static_cast<float>(gain * Envelope(t, length, 0.004, length * 0.5) * std::sin(phase));
  }
  return pcm;
}

Pcm Click(double length, double freq, double gain) {
  Pcm pcm(static_cast<size_t>(length * kRate));
  for (size_t i = 0; i < pcm.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The level drops to 1/e every 1/60 s, so a click of 0.08 s has faded to under 1 % when its
    // buffer ends.
    const double decay = std::exp(-t * 60.0);
    pcm[i] = static_cast<float>(gain * decay * (0.6 * std::sin(2 * kPi * freq * t) + 0.4 * Noise()));
  }
  return pcm;
}

Pcm Whoosh(double length, double gain) {
  Pcm pcm(static_cast<size_t>(length * kRate));
  float low = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float cutoff = static_cast<float>(0.02 + 0.25 * std::sin(kPi * t / length));
    // A one-pole low-pass: low moves this fraction of the way towards each new noise value, and a
    // larger fraction lets more treble through. It goes from 0.02 up to 0.27 halfway and back, so
    // the sound opens and closes.
    low += cutoff * (Noise() - low);
    // The half sine starts and ends the sound in silence. Filtering lowers the level, which the
    // 2.5 makes up; a peak that still passes 1 is clipped in ToS16.
    pcm[i] = static_cast<float>(gain * std::sin(kPi * t / length) * low * 2.5);
  }
  return pcm;
}

// Hammer knocks spaced evenly so the sample loops seamlessly.
Pcm Hammering(double length, int knocks, double gain) {
  Pcm pcm(static_cast<size_t>(length * kRate), 0.0f);
  for (int k = 0; k < knocks; ++k) {
    const Pcm hit = Click(0.09, 180 + 40 * (k % 2), gain);
    // Dividing by knocks rather than knocks - 1 leaves the same gap before the loop point as
    // between knocks: 3 knocks in 0.6 s start at 0, 0.2 and 0.4.
    const size_t at = static_cast<size_t>(k * length / knocks * kRate);
    // A tail that would run past the end is cut, so the loop keeps its exact length.
    for (size_t i = 0; i < hit.size() && at + i < pcm.size(); ++i) pcm[at + i] += hit[i];
  }
  return pcm;
}

// Equal temperament: 12 semitones double the frequency. 0 is 440 Hz, 3 is about 523 Hz and -21
// about 131 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A short island-flavoured tune: melody over a bass line, about 6.4 s.
Pcm Theme() {
  Pcm pcm;
  const int melody[] = {3, 7, 10, 12, 10, 7, 5, 7, 3, 7, 10, 15, 14, 12, 10, 7};
  const int bass[] = {-21, -21, -16, -16, -14, -14, -16, -16};
  const double beat = 0.4;
  for (int i = 0; i < 16; ++i) AddTone(pcm, i * beat, beat * 0.95, Note(melody[i]), 0.35, 0.25);
  // Each bass note spans two melody notes, so 8 of them cover the same 16 beats. The last starts
  // at 5.6 s and lasts 0.784 s, which sets the length of the tune.
  for (int i = 0; i < 8; ++i) AddTone(pcm, i * 2 * beat, 2 * beat * 0.98, Note(bass[i]), 0.3, 0.6);
  return pcm;
}

Pcm Sting() {
  Pcm pcm;
  const int arpeggio[] = {3, 7, 10, 15};
  // Each note starts 0.12 s after the one before and is 0.12 s shorter, so the chord builds up and
  // all four notes end together at 1.2 s.
  for (int i = 0; i < 4; ++i) AddTone(pcm, i * 0.12, 1.2 - i * 0.12, Note(arpeggio[i]), 0.3, 0.35);
  return pcm;
}

// A short tune for the catalogue's other themes and stings, each in its own key.
Pcm Motif(int transpose, bool sting) {
  Pcm pcm;
  const int tune[] = {0, 4, 7, 12};
  const double beat = sting ? 0.1 : 0.25;
  // Notes last one and a half beats and so overlap the next one. A theme runs 3 * 0.25 + 0.375 =
  // 1.125 s, a sting 0.45 s.
  for (int i = 0; i < 4; ++i) AddTone(pcm, i * beat, beat * 1.5, Note(tune[i] + transpose), 0.3, 0.3);
  return pcm;
}

Pcm Chime() {
  Pcm pcm;
  AddTone(pcm, 0.0, 0.35, Note(15), 0.4, 0.1);
  AddTone(pcm, 0.08, 0.3, Note(22), 0.3, 0.1);
  return pcm;
}

// --- writers ------------------------------------------------------------------

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write. It also
  // flushes buffered bytes, so a disk that fills up only then still counts as a failure.
  return std::fclose(f) == 0 && ok;
}

// Low byte first, as RIFF wants it, whatever the byte order of the host. The big-endian fields of
// the MOD file must not go through here.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// The tag must have at least four characters; its terminating zero is not written.
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

int16_t ToS16(float v) {
  // Without the clamp, a mix louder than 1 would not fit 16 bits and would wrap to the opposite
  // sign, heard as a loud crack.
  const float c = std::max(-1.0f, std::min(1.0f, v));
  return static_cast<int16_t>(std::lrint(c * 32767.0f));
}

bool WriteWav(const std::string& path, const Pcm& pcm) {
  std::vector<uint8_t> b;
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own 8-byte chunk head: 44 header bytes minus 8 is 36, so 1000
  // samples give 2036.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kRate);
  // Bytes per second, then bytes per sample frame and bits per sample; the three must agree with
  // each other and with the data.
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (float v : pcm) Put16(b, static_cast<uint16_t>(ToS16(v)));
  return WriteFile(path, b);
}

bool WriteOgg(const std::string& path, const Pcm& pcm) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.1f) != 0) {
    std::fprintf(stderr, "soundgen: vorbis encoder refused its settings\n");
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "velandra-soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x56454C41);  // fixed serial: identical output every build

  std::vector<uint8_t> out;
  // Page pointers refer to memory owned by the stream, which later calls reuse, so the bytes are
  // copied at once.
  auto append = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comments, codebooks;
  // A decoder needs these three packets, in this order, before any audio.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing forces the headers out even if they do not fill a page, because the first audio
  // packet must begin on a fresh one.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) append(page);

  const size_t chunk = 1024;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // 2500 samples go in as 1024, 1024 and 452; the next round finds 0 left and signals the end.
    // Empty input does so straight away.
    const size_t n = std::min(chunk, pcm.size() - done);
    if (n == 0) {
      // Submitting zero samples marks the end of input. The encoder then releases its remaining
      // blocks and flags the last packet, which is what sets eos and ends the outer loop.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::memcpy(buffer[0], pcm.data() + done, n * sizeof(float));
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    // One submission may complete no block or several, so each stage is drained before more
    // samples go in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          append(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Teardown runs in the reverse order of set-up, since the block refers to the dsp state and that
  // to vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return WriteFile(path, out);
}

// A 4-channel "M.K." module: one pattern, two looped 8-bit instruments.
bool WriteMod(const std::string& path) {
  // The title field is 20 bytes, padded with zeros; the 15 characters copied in leave five.
  std::vector<uint8_t> b(20, 0);
  std::memcpy(b.data(), "velandra groove", 15);
  struct Instrument {
    const char* name;
    std::vector<int8_t> data;
    int volume;
  };
  std::vector<Instrument> instruments(2);
  instruments[0].name = "lead";
  instruments[0].volume = 40;
  // Falls from 60 to 29, jumps to -60 and climbs to -29: the second half is the first one negated,
  // so the wave has no constant offset.
  for (int i = 0; i < 64; ++i)  // one cycle of a soft square-ish wave
    instruments[0].data.push_back(static_cast<int8_t>(i < 32 ? 60 - i : -60 + (i - 32)));
  instruments[1].name = "bass";
  instruments[1].volume = 48;
  for (int i = 0; i < 64; ++i)
    instruments[1].data.push_back(static_cast<int8_t>(std::lrint(90 * std::sin(2 * kPi * i / 64.0))));

  // The format has 31 sample headers of 30 bytes whether used or not. Leaving out the unused ones
  // would move the "M.K." tag from offset 1080, where players look for it.
  for (int s = 0; s < 31; ++s) {
    uint8_t header[30] = {};
    if (s < static_cast<int>(instruments.size())) {
      const Instrument& ins = instruments[s];
      std::strncpy(reinterpret_cast<char*>(header), ins.name, 22);
      // Lengths are counted in 16-bit words and stored high byte first: 64 samples give 32,
      // written as 00 20. The sample data must therefore have an even size.
      const uint16_t words = static_cast<uint16_t>(ins.data.size() / 2);
      header[22] = static_cast<uint8_t>(words >> 8);
      header[23] = static_cast<uint8_t>(words);
      // Byte 24 (finetune) and bytes 26 and 27 (loop start) stay zero, so the loop begins at the
      // first sample.
      header[25] = static_cast<uint8_t>(ins.volume);
      header[28] = header[22];  // loop the whole sample
      header[29] = header[23];
    } else {
      header[29] = 1;  // loop length 1 word: no loop
    }
    b.insert(b.end(), header, header + 30);
  }
  b.push_back(2);    // song length: two orders
  b.push_back(127);  // restart byte, conventional value
  // All orders are 0, so the song plays pattern 0 twice. Players take the number of stored
  // patterns from the highest order, so a second pattern needs an entry here.
  uint8_t orders[128] = {};
  b.insert(b.end(), orders, orders + 128);
  PutTag(b, "M.K.");

  // Amiga periods, octave 2 and 3: C D E F G A B.
  const uint16_t periods[] = {428, 381, 339, 320, 285, 254, 226, 214, 190, 170, 160, 143, 127, 113};
  const int melody[] = {7, 9, 11, 9, 7, 4, 2, 4, 7, 9, 11, 13, 11, 9, 7, 4};
  const int bass[] = {0, 0, 3, 3, 4, 4, 3, 3};
  std::vector<uint8_t> pattern(64 * 4 * 4, 0);
  auto cell = [&](int row, int channel, int instrument, uint16_t period, int effect, int param) {
    // A cell is four bytes, with the instrument number split over the upper halves of bytes 0 and
    // 2 around a 12-bit period. Instrument 2 with period 856 (0x358) becomes 03 58 20 00.
    uint8_t* c = &pattern[(row * 4 + channel) * 4];
    c[0] = static_cast<uint8_t>((instrument & 0xF0) | (period >> 8));
    c[1] = static_cast<uint8_t>(period & 0xFF);
    c[2] = static_cast<uint8_t>(((instrument & 0x0F) << 4) | effect);
    c[3] = static_cast<uint8_t>(param);
  };
  for (int row = 0; row < 64; row += 4) cell(row, 0, 1, periods[melody[row / 4]], 0, 0);
  // Doubling the period puts the bass an octave below the table. Eight notes, one every 8 rows,
  // fill the 64 rows just as the 16 melody notes do at every 4.
  for (int row = 0; row < 64; row += 8) cell(row, 1, 2, periods[bass[row / 8]] * 2, 0, 0);
  cell(0, 3, 0, 0, 0xF, 6);  // speed 6 ticks per row
  b.insert(b.end(), pattern.begin(), pattern.end());
  // The file stores no sample offsets: players find the data by adding up the header lengths, so
  // the order must match the headers.
  for (const Instrument& ins : instruments)
    for (int8_t v : ins.data) b.push_back(static_cast<uint8_t>(v));
  return WriteFile(path, b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velandra-soundgen <output folder>\n");
    return 2;
  }
  // The folder is not created here; if it is missing, the first write fails.
  const std::string dir = std::string(argv[1]) + "/";
  struct Job {
    const char* name;
    std::function<bool(const std::string&)> write;
  };
  const Job jobs[] = {
      {"button_over.wav", [](const std::string& p) { return WriteWav(p, Chirp(0.06, 1400, 1800, 0.5)); }},
      {"button_press_a.wav", [](const std::string& p) { return WriteWav(p, Click(0.08, 900, 0.7)); }},
      {"button_press_b.wav", [](const std::string& p) { return WriteWav(p, Click(0.08, 760, 0.7)); }},
      {"text_tick.wav", [](const std::string& p) { return WriteWav(p, Click(0.04, 2200, 0.4)); }},
      {"popup_open.wav", [](const std::string& p) { return WriteWav(p, Chirp(0.15, 500, 1100, 0.6)); }},
      {"popup_close.wav", [](const std::string& p) { return WriteWav(p, Chirp(0.15, 1100, 500, 0.6)); }},
      {"hint_chime.wav", [](const std::string& p) { return WriteWav(p, Chime()); }},
      {"whoosh.wav", [](const std::string& p) { return WriteWav(p, Whoosh(0.35, 0.8)); }},
      {"construction_loop.wav", [](const std::string& p) { return WriteWav(p, Hammering(0.6, 3, 0.7)); }},
      {"score_tick.wav", [](const std::string& p) { return WriteWav(p, Click(0.1, 1600, 0.4)); }},
      // A goal ticked rises, a goal lost falls: the player hears which without looking.
      {"goal_checked.wav", [](const std::string& p) { return WriteWav(p, Chirp(0.22, 660, 1320, 0.6)); }},
      {"goal_unchecked.wav", [](const std::string& p) { return WriteWav(p, Chirp(0.22, 990, 440, 0.5)); }},
      // Incidents: an alarm that falls when one strikes, a rising chirp when it is put right.
      {"event_fire.wav", [](const std::string& p) { return WriteWav(p, Chirp(0.4, 1500, 600, 0.6)); }},
      {"event_fire_done.wav", [](const std::string& p) { return WriteWav(p, Chirp(0.25, 500, 1000, 0.5)); }},
      {"theme_main.ogg", [](const std::string& p) { return WriteOgg(p, Theme()); }},
      {"sting_levelcomplete.ogg", [](const std::string& p) { return WriteOgg(p, Sting()); }},
      {"island_groove.mod", [](const std::string& p) { return WriteMod(p); }},
  };
  for (const Job& job : jobs) {
    g_noise = 0x1234567u;  // each file independent of the order they are written in
    if (!job.write(dir + job.name)) return 1;
  }
  const char* const motifs[] = {"theme_story",        "theme_level1",       "theme_level2",       "theme_level3",
                                "theme_level4",       "theme_level5",       "sting_trophy",       "sting_story",
                                "sting_theme_level1", "sting_theme_level2", "sting_theme_level3", "sting_theme_level4",
                                "sting_theme_level5"};
  int key = 0;
  for (const char* name : motifs) {
    const bool sting = std::string(name).rfind("sting_", 0) == 0;
    // Transposition runs from 0 to 6 and starts over, so sting_story, at index 7, shares the key
    // of theme_story, and each level's sting that of its theme. Inserting a name shifts the keys
    // after it.
    if (!WriteOgg(dir + name + ".ogg", Motif(key++ % 7, sting))) return 1;
  }
  return 0;
}
