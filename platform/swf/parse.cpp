// The SWF container and its tags: header (plain or zlib), dictionary, frames, sprites,
// labels, actions and sounds.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include "platform/swf/movie_data.h"
#include "platform/swf/reader.h"

namespace swf {
namespace {

// Turns the bytes of a SWF file into a MovieData, or gives null when they cannot be used.
// ParseMovie checks the signature, unpacks the body, reads the header and hands the same Reader to
// Parser::ParseTimeline, which walks the tags and passes them to Tag. Tag adds control tags to the
// frame being built or characters to the dictionary, and a sprite runs ParseTimeline again on its
// own bytes with the same Parser. Ids become pointers during the parse, so a definition must
// precede its placements. Sounds are created during the parse too, so the sound handler must be
// installed beforehand.
constexpr int kTagEnd = 0, kTagShowFrame = 1, kTagDefineShape = 2, kTagPlaceObject = 4, kTagRemoveObject = 5,
              kTagDefineBits = 6, kTagJpegTables = 8, kTagSetBackgroundColor = 9, kTagDoAction = 12,
              kTagDefineSound = 14, kTagStartSound = 15, kTagSoundStreamHead = 18, kTagSoundStreamBlock = 19,
              kTagDefineBitsLossless = 20, kTagDefineBitsJpeg2 = 21, kTagDefineShape2 = 22, kTagPlaceObject2 = 26,
              kTagRemoveObject2 = 28, kTagDefineShape3 = 32, kTagDefineBitsJpeg3 = 35, kTagDefineBitsLossless2 = 36,
              kTagDefineSprite = 39, kTagFrameLabel = 43, kTagSoundStreamHead2 = 45, kTagPlaceObject3 = 70,
              kTagDefineShape4 = 83;
// Definitions of characters a movie may place that this player does not draw.
constexpr int kTagDefineButton = 7, kTagDefineText = 11, kTagDefineText2 = 33, kTagDefineButton2 = 34,
              kTagDefineEditText = 37, kTagDefineMorphShape = 46, kTagDefineVideoStream = 60,
              kTagDefineMorphShape2 = 84;

// The codes here must cover the ones Tag sends to DefineUndrawn: Place appends the stored name to
// a string, and a null there would be undefined behaviour.
const char* UndrawnKind(int code) {
  switch (code) {
    case kTagDefineButton:
    case kTagDefineButton2: return "button";
    case kTagDefineText:
    case kTagDefineText2: return "text";
    case kTagDefineEditText: return "text field";
    case kTagDefineMorphShape:
    case kTagDefineMorphShape2: return "morph shape";
    case kTagDefineVideoStream: return "video stream";
    default: return nullptr;
  }
}

// Bounds sound after conversion to 16 bits. 8-bit samples double in size, so 16 MB of them already
// reaches it.
constexpr size_t kMaxSoundBytes = size_t{32} << 20;

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Sound data as signed 16-bit little-endian samples.
bool ToNative16(const uint8_t* data, size_t size, bool sixteen, std::vector<uint8_t>& out) {
  if (sixteen) {
    // Clearing the low bit of the size drops an odd last byte, so out keeps whole samples: 7 bytes
    // give 6.
    out.insert(out.end(), data, data + (size & ~size_t{1}));
  } else {
    for (size_t i = 0; i < size; ++i) {
      // 8-bit samples are unsigned with silence at 128. Byte 0 becomes -32768, 128 becomes 0 and
      // 255 becomes 32512.
      const int16_t v = static_cast<int16_t>((data[i] - 128) * 256);
      out.push_back(static_cast<uint8_t>(v & 0xFF));
      out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  }
  // Data is appended, not replaced, so for a stream this checks the total of the blocks gathered
  // so far.
  return out.size() <= kMaxSoundBytes;
}

const int kRates[4] = {5512, 11025, 22050, 44100};

// Gives a SoundDef even when there is no handler or no data; its id then stays -1. Callers can
// define and start such a sound without a null check, and a movie still loads with sound off.
std::shared_ptr<SoundDef> MakeSound(const std::vector<uint8_t>& data, SoundFormat format, int rate, bool stereo) {
  auto def = std::make_shared<SoundDef>();
  SoundHandler* handler = GetSoundHandler();
  if (!handler || data.empty()) return def;
  // Bytes per sample frame: 8000 bytes of stereo Native16 are 8000 / 4 = 2000 samples.
  const int frameBytes = format == SoundFormat::Native16 ? (stereo ? 4 : 2) : 1;
  def->id = handler->CreateSound(data.data(), static_cast<int>(data.size()), static_cast<int>(data.size() / frameBytes),
                                 format, rate, stereo);
  def->handler = handler;
  // The generation is stored with the handler because the id means something only while that
  // handler is installed.
  def->handlerGeneration = SoundHandlerGeneration();
  return def;
}

// The streamed sound of one timeline. ParseTimeline keeps it as a local, so a sprite's stream does
// not mix with that of the movie around it.
struct StreamState {
  bool active = false;
  int format = 0, rate = 0;
  bool sixteen = true, stereo = false;
  int firstFrame = -1;
  std::vector<uint8_t> data;
};

// One Parser serves a whole movie, sprites included, so the step limit, the undrawn ids and the
// first error hold across all its timelines.
class Parser {
 public:
  Parser(MovieData& movie, const std::string& name) : movie_(movie), name_(name) {}

  // Reads tags until End or the end of r and appends the frames to timeline. nesting comes back as
  // 1 plus the deepest sprite placed: a sprite placing only shapes gives 1, and a timeline placing
  // that sprite gives 2.
  bool ParseTimeline(Reader& r, Timeline& timeline, bool inSprite, int& nesting) {
    std::vector<ControlTag> frame;
    StreamState stream;
    nesting = 1;
    for (;;) {
      if (r.Left() == 0) break;  // a missing End tag is tolerated
      const size_t tagStart = r.Pos();
      const uint16_t head = r.U16();
      // The head packs the code above a 6-bit length; a length of 63 means a 32-bit length
      // follows. Head 0x00BF gives code 2 and length 63, so the real length is in the next four
      // bytes.
      const int code = head >> 6;
      size_t length = head & 0x3F;
      if (length == 0x3F) length = r.U32();
      if (r.Failed() || length > r.Left()) {
        return Fail("tag " + std::to_string(code) + " at byte " + std::to_string(tagStart) + " runs past the end");
      }
      const uint8_t* body = r.Here();
      // The reader moves past the body before the tag is handled. Handlers work on the body alone,
      // so bytes they leave unread cannot shift the start of the next tag.
      r.Skip(length);
      if (code == kTagEnd) break;
      const size_t framesBefore = timeline.frames.size(), tagsBefore = frame.size();
      if (!Tag(code, body, length, timeline, frame, stream, inSprite, nesting)) return false;
      // ShowFrame empties frame, so its size can fall; without the test the unsigned subtraction
      // would wrap. Closing a frame of five tags counts 1 here, as the five were counted when
      // added. A sprite's steps are counted by its own ParseTimeline call.
      steps_ += timeline.frames.size() - framesBefore + (frame.size() > tagsBefore ? frame.size() - tagsBefore : 0);
      if (steps_ > kMaxTimelineSteps)
        return Fail("more than " + std::to_string(kMaxTimelineSteps) + " frames and control tags in its timelines");
    }
    // Tags after the last ShowFrame still form a frame, and an empty timeline gets one empty
    // frame. The stream code below relies on there being at least one.
    if (!frame.empty() || timeline.frames.empty()) timeline.frames.push_back(std::move(frame));
    if (stream.active && !stream.data.empty() && stream.firstFrame >= 0) {
      // Only formats 0, 2 and 3 gather data, and 0 and 3 were converted block by block, so
      // whatever is not MP3 is Native16 by now.
      const SoundFormat f = stream.format == 2 ? SoundFormat::Mp3 : SoundFormat::Native16;
      ControlTag start;
      start.kind = ControlTag::Kind::StartSound;
      start.sound = MakeSound(stream.data, f, stream.rate, stream.stereo);
      movie_.streams.push_back(start.sound);
      // A stream whose first block follows the last ShowFrame may point one past the end: with
      // three frames, firstFrame 3 becomes 2.
      const int at = std::min(stream.firstFrame, timeline.FrameCount() - 1);
      timeline.frames[at].push_back(std::move(start));
    }
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& why) {
    // The first reason is kept, as it is the one nearest the cause.
    if (error_.empty()) error_ = why;
    return false;
  }

  std::shared_ptr<CharacterDef> Find(int id) const {
    auto it = movie_.dictionary.find(id);
    return it == movie_.dictionary.end() ? nullptr : it->second;
  }

  // A later definition under the same id replaces the earlier one for the tags after it
  // (some writers reuse one id for the picture of every frame).
  bool Define(int id, std::shared_ptr<CharacterDef> def) {
    // Control tags read earlier hold their own shared pointer, so replacing the entry does not
    // change what they place.
    movie_.dictionary[id] = std::move(def);
    // An id is kept in at most one of the two maps. Define and DefineUndrawn each erase it from
    // the other, so the latest definition decides how Place treats it.
    undrawn_.erase(id);
    return true;
  }

  // Remembered so that placing one skips that placement alone instead of refusing the movie.
  bool DefineUndrawn(int code, const uint8_t* body, size_t length) {
    Reader r(body, length);
    const int id = r.U16();
    if (r.Failed()) return true;
    movie_.dictionary.erase(id);
    undrawn_[id] = UndrawnKind(code);
    return true;
  }

  // Turns the place tags into one ControlTag. Optional fields carry no markers of their own, so
  // they must be read in exactly this order, even those not used, or the later ones would be read
  // from the wrong bytes.
  bool Place(int code, const uint8_t* body, size_t length, std::vector<ControlTag>& frame, int& nesting) {
    Reader r(body, length);
    ControlTag t;
    t.kind = ControlTag::Kind::Place;
    int characterId = -1;
    if (code == kTagPlaceObject) {
      characterId = r.U16();
      t.depth = r.U16();
      t.matrix = r.ReadMatrix();
      t.hasMatrix = true;
      // The color transform has no flag in this oldest form; bytes left over after the matrix show
      // that it is there.
      if (r.Left() > 0) {
        t.cxform = r.ReadCxForm(false);
        t.hasCxForm = true;
      }
    } else {
      const uint8_t flags = r.U8();
      uint8_t flags2 = 0;
      if (code == kTagPlaceObject3) flags2 = r.U8();
      t.depth = r.U16();
      if (flags2 & 0x08) r.String();  // class name
      t.move = (flags & 0x01) != 0;
      if (flags & 0x02) characterId = r.U16();
      if (flags & 0x04) t.matrix = r.ReadMatrix(), t.hasMatrix = true;
      if (flags & 0x08) t.cxform = r.ReadCxForm(true), t.hasCxForm = true;
      if (flags & 0x10) t.ratio = r.U16(), t.hasRatio = true;
      if (flags & 0x20) t.name = r.String(), t.hasName = true;
      if (flags & 0x40) t.clipDepth = r.U16(), t.hasClipDepth = true;
      // Filters, blend modes and clip actions are not played.
    }
    if (r.Failed()) return Fail("place tag runs past its length");
    if (characterId >= 0) {
      t.character = Find(characterId);
      if (auto undrawn = undrawn_.find(characterId); !t.character && undrawn != undrawn_.end()) {
        LogMessage("swf: " + name_ + ": character " + std::to_string(characterId) + " is a " + undrawn->second +
                   ", which is not drawn; its placement at depth " + std::to_string(t.depth) + " is skipped");
        // What it replaces at that depth still goes.
        ControlTag remove;
        remove.kind = ControlTag::Kind::Remove;
        remove.depth = t.depth;
        frame.push_back(std::move(remove));
        return true;
      }
      if (!t.character) return Fail("character " + std::to_string(characterId) + " is placed before it is defined");
      if (t.character->kind == CharacterDef::Kind::Sprite)
        nesting = std::max(nesting, static_cast<SpriteDef&>(*t.character).nesting + 1);
      if (nesting > kMaxSpriteNesting) return Fail("sprites nest too deeply");
    } else if (!t.move) {
      return Fail("place tag without a character");
    }
    frame.push_back(std::move(t));
    return true;
  }

  bool StartSound(const uint8_t* body, size_t length, std::vector<ControlTag>& frame) {
    Reader r(body, length);
    const int id = r.U16();
    const uint8_t flags = r.U8();
    // The in and out points are not used, but their four bytes each must be passed over to reach
    // the loop count.
    if (flags & 0x01) r.U32();
    if (flags & 0x02) r.U32();
    int loops = 0;
    if (flags & 0x04) loops = r.U16();
    if (r.Failed()) return Fail("start-sound tag runs past its length");
    auto def = Find(id);
    // The kind is checked before the static cast below, since the id may belong to a shape or
    // another character.
    if (!def || def->kind != CharacterDef::Kind::Sound) return true;  // unknown sound: silence
    ControlTag t;
    t.kind = (flags & 0x20) ? ControlTag::Kind::StopSound : ControlTag::Kind::StartSound;
    t.sound = std::static_pointer_cast<SoundDef>(def);
    t.loops = loops;
    frame.push_back(std::move(t));
    return true;
  }

  bool DefineSound(const uint8_t* body, size_t length) {
    Reader r(body, length);
    const int id = r.U16();
    const uint8_t flags = r.U8();
    r.U32();  // sample count: recomputed from the data
    if (r.Failed()) return Fail("sound tag too short");
    // Format takes the top four bits, then two bits of rate, one of sample size and one for
    // stereo. 0x2F is format 2, rate index 3 (44100), 16-bit, stereo.
    const int format = flags >> 4;
    const int rate = kRates[(flags >> 2) & 3];
    const bool sixteen = (flags & 2) != 0, stereo = (flags & 1) != 0;
    std::vector<uint8_t> data;
    SoundFormat kind = static_cast<SoundFormat>(format);
    if (format == 0 || format == 3) {
      if (!ToNative16(r.Here(), r.Left(), sixteen, data)) return Fail("sound too long");
      kind = SoundFormat::Native16;
    } else if (format == 2) {
      r.U16();  // seek samples
      data.assign(r.Here(), r.Here() + r.Left());
    } else {
      data.assign(r.Here(), r.Here() + r.Left());
    }
    return Define(id, MakeSound(data, kind, rate, stereo));
  }

  bool Tag(int code, const uint8_t* body, size_t length, Timeline& timeline, std::vector<ControlTag>& frame,
           StreamState& stream, bool inSprite, int& nesting) {
    Reader r(body, length);
    switch (code) {
      case kTagShowFrame:
        timeline.frames.push_back(std::move(frame));
        // A moved-from vector has no promised content, so clear makes certain that the next frame
        // starts empty.
        frame.clear();
        if (timeline.frames.size() > 16000) return Fail("more than 16000 frames");
        return true;
      case kTagPlaceObject:
      case kTagPlaceObject2:
      case kTagPlaceObject3: return Place(code, body, length, frame, nesting);
      case kTagRemoveObject:
      case kTagRemoveObject2: {
        ControlTag t;
        t.kind = ControlTag::Kind::Remove;
        if (code == kTagRemoveObject) r.U16();
        t.depth = r.U16();
        if (r.Failed()) return Fail("remove tag runs past its length");
        frame.push_back(std::move(t));
        return true;
      }
      case kTagDoAction: {
        ControlTag t;
        t.kind = ControlTag::Kind::Action;
        t.actions.assign(body, body + length);
        frame.push_back(std::move(t));
        return true;
      }
      case kTagFrameLabel: {
        const std::string label = r.String();
        // FrameCount counts the closed frames, so it is the index of the frame being built: after
        // two ShowFrames a label names frame 2. emplace keeps the first frame when a label
        // repeats.
        if (!r.Failed()) timeline.labels.emplace(Lower(label), timeline.FrameCount());
        return true;
      }
      case kTagStartSound: return StartSound(body, length, frame);
      case kTagSoundStreamHead:
      case kTagSoundStreamHead2: {
        r.U8();
        const uint8_t f = r.U8();
        r.U16();
        if (r.Failed()) return Fail("sound stream head too short");
        stream = StreamState{};
        stream.active = true;
        stream.format = f >> 4;
        stream.rate = kRates[(f >> 2) & 3];
        stream.sixteen = (f & 2) != 0;
        stream.stereo = (f & 1) != 0;
        return true;
      }
      case kTagSoundStreamBlock: {
        if (!stream.active) return true;
        // Noted once, at the first block, so that the joined sound starts on the frame where its
        // data begins.
        if (stream.firstFrame < 0) stream.firstFrame = timeline.FrameCount();
        if (stream.format == 0 || stream.format == 3) {
          if (!ToNative16(body, length, stream.sixteen, stream.data)) return Fail("sound stream too long");
        } else if (stream.format == 2) {
          // Each MP3 block opens with a sample count and a seek value. Both are left out so that
          // the MPEG frames of successive blocks join into one run.
          r.U16();
          r.U16();
          if (r.Failed()) return true;
          stream.data.insert(stream.data.end(), r.Here(), r.Here() + r.Left());
          if (stream.data.size() > kMaxSoundBytes) return Fail("sound stream too long");
        }
        return true;
      }
      default: break;
    }
    // Since sprites stop here, a sprite cannot define another, and ParseTimeline recurses one
    // level at most however the file is built.
    if (inSprite) return true;  // definitions belong to the movie's top level
    switch (code) {
      case kTagSetBackgroundColor: {
        ControlTag t;
        t.kind = ControlTag::Kind::Background;
        t.color = r.ReadRgb();
        if (!r.Failed()) movie_.background = t.color;
        return true;
      }
      case kTagDefineShape:
      case kTagDefineShape2:
      case kTagDefineShape3:
      case kTagDefineShape4: {
        int id = 0;
        std::string why;
        auto shape = ParseShape(body, length, code, movie_.dictionary, id, why);
        if (!shape) return Fail("shape " + std::to_string(id) + ": " + why);
        return Define(id, shape);
      }
      case kTagJpegTables: movie_.jpegTables.assign(body, body + length); return true;
      case kTagDefineBits:
      case kTagDefineBitsJpeg2:
      case kTagDefineBitsJpeg3:
      case kTagDefineBitsLossless:
      case kTagDefineBitsLossless2: {
        int id = 0;
        std::string why;
        auto bitmap = ParseBitmap(body, length, code, movie_.jpegTables, id, why);
        if (!bitmap) return Fail(why);
        return Define(id, bitmap);
      }
      case kTagDefineSound: return DefineSound(body, length);
      case kTagDefineButton:
      case kTagDefineButton2:
      case kTagDefineText:
      case kTagDefineText2:
      case kTagDefineEditText:
      case kTagDefineMorphShape:
      case kTagDefineMorphShape2:
      case kTagDefineVideoStream: return DefineUndrawn(code, body, length);
      case kTagDefineSprite: {
        const int id = r.U16();
        r.U16();  // frame count: the sprite's ShowFrame tags decide
        if (r.Failed()) return Fail("sprite tag too short");
        auto sprite = std::make_shared<SpriteDef>();
        // The inner reader covers only this tag's remaining bytes, so a sprite without an End tag
        // stops at its own edge.
        Reader inner(r.Here(), r.Left());
        if (!ParseTimeline(inner, sprite->timeline, true, sprite->nesting)) return false;
        // Defined only after its timeline is parsed, so a sprite cannot place itself. Its own id
        // is either unknown in there or still means an earlier character.
        return Define(id, sprite);
      }
      default: return true;  // not played: skipped by its length
    }
  }

  MovieData& movie_;
  size_t steps_ = 0;  // frames and control tags of every timeline read so far
  std::string name_;
  std::string error_;
  std::map<int, const char*> undrawn_;  // id -> what it is
};

}  // namespace

std::shared_ptr<MovieData> ParseMovie(const uint8_t* data, size_t size, const std::string& name) {
  if (!data || size < 8 || data[1] != 'W' || data[2] != 'S' || (data[0] != 'F' && data[0] != 'C')) {
    LogError("swf: " + name + " is not a SWF movie");
    return nullptr;
  }
  // Writers that cannot seek leave a made-up length in the header, so the length only
  // bounds what is read; the data itself decides.
  const uint32_t declared = data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<uint32_t>(data[7]) << 24);
  // The declared length includes the 8 header bytes. Raising it to at least 8 first keeps the
  // unsigned subtraction from wrapping: 1000 gives 992, and 0 gives 0.
  const size_t limit = std::min<size_t>(std::max<uint32_t>(declared, 8) - 8, kMaxFileBytes);
  std::vector<uint8_t> body;
  if (data[0] == 'C') {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return nullptr;
    z.next_in = const_cast<Bytef*>(data + 8);
    z.avail_in = static_cast<uInt>(std::min<size_t>(size - 8, UINT32_MAX));
    int rc = Z_OK;
    while (rc == Z_OK && body.size() < limit) {
      const size_t have = body.size();
      // The buffer starts at 64 KB and doubles up to limit, so a small file that inflates hugely
      // stops there. next_out is set again on each pass because resize may move the data.
      body.resize(std::min(limit, std::max<size_t>(have * 2, 65536)));
      z.next_out = body.data() + have;
      z.avail_out = static_cast<uInt>(body.size() - have);
      rc = inflate(&z, Z_NO_FLUSH);
      // Cuts off the part inflate did not fill, so body.size() is again the number of bytes
      // produced, which the next pass takes as have.
      body.resize(body.size() - z.avail_out);
      if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input ends early: use what came out
    }
    inflateEnd(&z);
    // Z_OK here means the limit stopped the loop, and Z_BUF_ERROR that the input ran out. Both
    // keep what was unpacked; other codes, such as damaged data, refuse the movie.
    if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) {
      LogError("swf: " + name + " does not inflate");
      return nullptr;
    }
  } else {
    body.assign(data + 8, data + 8 + std::min(size - 8, limit));
  }
  auto movie = std::make_shared<MovieData>();
  movie->version = data[3];
  Reader r(body.data(), body.size());
  movie->frameBounds = r.ReadRect();
  movie->frameRate = r.Fixed8();
  r.U16();  // frame count: the ShowFrame tags decide
  // Checked before the bounds are used, as values from a failed read mean nothing.
  if (r.Failed()) {
    LogError("swf: " + name + " header is cut short");
    return nullptr;
  }
  const Rect& b = movie->frameBounds;
  if (!(b.xMax > b.xMin) || !(b.yMax > b.yMin)) {
    LogError("swf: " + name + " has an empty frame");
    return nullptr;
  }
  // A rate of zero or nearly so would give frames without a usable length, so the default of 12
  // takes its place.
  if (!(movie->frameRate > 0.01f)) movie->frameRate = 12;
  Parser parser(*movie, name);
  int nesting = 0;
  // r now stands just past the header, at the first tag. On failure the partly filled movie is
  // dropped, not returned.
  if (!parser.ParseTimeline(r, movie->timeline, false, nesting)) {
    LogError("swf: " + name + ": " + parser.Error());
    return nullptr;
  }
  return movie;
}

}  // namespace swf
