// OpenGL 2.1 fixed-function device on an SDL window that reproduces Direct3D 8's 2D conventions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gl {

// The numbers are Direct3D 8's: the ones the engine's mapping tables (D3DBlend and kin) give.
enum class Blend : uint32_t {
  Zero = 1,
  One = 2,
  SrcColor = 3,
  InvSrcColor = 4,
  SrcAlpha = 5,
  InvSrcAlpha = 6,
  DestAlpha = 7,
  InvDestAlpha = 8,
  DestColor = 9,
  InvDestColor = 10,
};
enum class Cull : uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class Primitive : uint32_t {
  Points = 1,
  Lines = 2,
  LineStrip = 3,
  Triangles = 4,
  TriangleStrip = 5,
  TriangleFan = 6,
};
// Texture-stage states; values are Direct3D texture-stage numbers (ops, args, filters).
enum class StageState : uint32_t {
  ColorOp,
  ColorArg1,
  ColorArg2,
  AlphaOp,
  AlphaArg1,
  AlphaArg2,
  MinFilter,
  MagFilter,
  MipFilter,
};
namespace op {
constexpr uint32_t Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4, Add = 7, BlendCurrentAlpha = 16;
}
namespace arg {
constexpr uint32_t Diffuse = 0, Current = 1, Texture = 2, TFactor = 3;
}
namespace filter {
constexpr uint32_t None = 0, Point = 1, Linear = 2;
}
enum class Transform : uint32_t { World, View, Projection };

// Memory layout of a vertex array handed to a draw (byte offsets; -1 = absent).
struct VertexLayout {
  int stride = 28;
  int positionComponents = 2;  // 2: pre-transformed x, y in pixels; 3: untransformed x, y, z
  int colorOffset = 16;        // 32-bit ARGB
  int uvOffset = 20;
  int uv2Offset = -1;
};
constexpr VertexLayout kScreenLayout{28, 2, 16, 20, -1};
constexpr VertexLayout kScreen2Layout{36, 2, 16, 20, 28};
constexpr VertexLayout kWorldLayout{24, 3, 12, 16, -1};

// Where an image's texture coordinates land in a texture shared with other images:
// u' = offsetU + u * scaleU (v alike), worked in double and rounded once.
struct UvMap {
  double scaleU = 1.0;
  double offsetU = 0.0;
  double scaleV = 1.0;
  double offsetV = 0.0;
};

// A texture one can draw into; the image's top row sits at v = 0 like a file texture.
struct RenderTarget {
  uint32_t framebuffer = 0;
  uint32_t texture = 0;
  int width = 0;
  int height = 0;
};

struct DeviceInfo {
  std::string vendor, renderer, version;
  int maxTextureSize = 0;
  int maxViewport[2] = {0, 0};
  bool bgraVertexColors = false;
  bool framebufferObjects = false;
  // Bits of the window's framebuffer: red, green, blue, alpha, depth, stencil.
  int framebufferBits[6] = {0, 0, 0, 0, 0, 0};
};

// Sets the framebuffer that an SDL window meant for this device gets when it is created (double
// buffered, 8 bits a colour, no depth or stencil buffer): GL takes them from the window, not from
// the context, so they must be set before the window is made. The game's window has no alpha
// channel: on a composited desktop, wherever blending left alpha below one the desktop would show
// through. Test windows keep one, to read alpha back. Also asks Mesa's drivers, which read their
// options when they are loaded, to run GL calls on a thread of their own: call it before anything
// loads the GL library. Settles the C library's allocator for the driver too (KeepFrameMemory).
void PrepareWindowAttributes(bool alphaChannel);

// Has the C library's allocator keep the memory a frame freed for the next one (see gl_memory.cpp).
// A setting in the environment (MALLOC_TRIM_THRESHOLD_, MALLOC_MMAP_THRESHOLD_, MALLOC_TOP_PAD_)
// stands.
void KeepFrameMemory();

class Device {
 public:
  Device();
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Creates a GL context on an existing SDL_Window (passed opaque). False with a reason on failure.
  bool Attach(void* sdlWindow, std::string& error);
  void Detach();
  bool IsAttached() const { return context_ != nullptr; }
  void* Window() const { return window_; }
  const DeviceInfo& Info() const { return info_; }
  void DrawableSize(int& width, int& height) const;
  // 0: no wait for the display; 1: each swap waits for a refresh; -1: the same, except that a
  // late frame goes out at once. False when the driver does not offer it.
  bool SetSwapInterval(int interval);
  void Present();
  // Called before a frame's drawing starts: waits until at most framesAhead frames presented
  // before it are still queued for the GPU or the software rasteriser. Without fences (neither
  // OpenGL 3.2 nor ARB_sync) it waits for them all.
  void BoundFramesAhead(int framesAhead);
  size_t QueuedFrames() const { return frameFences_.size(); }

  // Back buffer size changed (window resized): resets the viewport to the whole buffer.
  void OnResize();
  // The back buffer's size in the engine's pixels (0 = the drawable's own size). When it
  // differs from the drawable, drawing is scaled uniformly into the largest centred
  // rectangle of the drawable; the rest stays black.
  void SetLogicalSize(int width, int height);
  // That rectangle in drawable pixels, y from the top (mouse positions map back through it).
  void OutputRect(int& x, int& y, int& width, int& height) const;
  // Clears the parts of the drawable outside the output rectangle to black.
  void ClearOutsideOutput();
  // Reads what the output rectangle shows, at drawable resolution, rows from the top.
  bool ReadBackBuffer(std::vector<uint32_t>& out, int& width, int& height);

  // Render states.
  void SetAlphaBlend(bool on);
  void SetAlphaTest(bool on);
  void SetAlphaRef(uint32_t ref);
  void SetLighting(bool on);
  void SetDepthWrite(bool on);
  void SetDepthTest(bool on);
  void SetBlendFunc(Blend src, Blend dst);
  void SetCull(Cull mode);
  void SetTextureFactor(uint32_t argb);

  // Texture stages 0 and 1; values are Direct3D numbers (see op/arg/filter).
  static constexpr int kStages = 2;
  void SetStageState(int stage, StageState state, uint32_t value);
  uint32_t StageValue(int stage, StageState state) const;
  void BindTexture(int stage, uint32_t texture);  // 0 unbinds: the stage then reads as white
  uint32_t BoundTexture(int stage) const;

  // Viewport in pixels of the current render target, y from the top.
  void SetViewport(int x, int y, int width, int height);
  void GetViewport(int& x, int& y, int& width, int& height) const;
  void SetTransform(Transform which, const float matrix[16]);  // row-major, row vectors

  // Clears the current viewport's pixels to an ARGB colour.
  void Clear(uint32_t argb);

  // Draws vertices (and 16-bit indices when given) with the current states.
  void Draw(const void* vertices, int vertexCount, const VertexLayout& layout, Primitive kind,
            const uint16_t* indices = nullptr, int indexCount = 0);
  // The same from vertex `first` of the array (indices, when given, count from the array's start).
  void DrawRange(const void* vertices, int first, int vertexCount, const VertexLayout& layout, Primitive kind,
                 const uint16_t* indices = nullptr, int indexCount = 0);
  // A triangle list drawn with the current states, held back so that the next ones drawn with
  // the same states go to GL in the same draw. Anything that changes a state, reads pixels,
  // presents or draws otherwise ends the held run first, so the pixels are those of drawing
  // each list on its own, in order. A run of screen vertices that ends waits, with its states,
  // until something needs GL to have it (a read, a present, a change of target, texture or
  // viewport, any other draw): what later quads of opaque texels at full alpha cover is then
  // left out of it (see CutCoveredQuads).
  // With a map, the first texture coordinates of the queued copy are moved through it (the
  // caller's vertices stay as they are). texelOnPixel: the caller knows that every triangle lays
  // stage 0's texels one to one onto pixels, each pixel centre on a texel centre.
  // A held run may go to GL with cheaper states that put down the same pixels: no alpha test where
  // it could only drop what blending leaves unchanged, no blending for opaque texels at full vertex
  // alpha (the alpha test instead for texels of alpha 0 or 255 sampled unfiltered), no filtering
  // of texels laid on pixels. solid: the caller knows that every texel the triangles sample, laid
  // texel on pixel, is opaque.
  // Where the run's fragments replace the pixels whatever was there, a change of stage 0's
  // texture keeps the run as a part drawn with its own texture, so that the quads any later part
  // covers can be left out (see DropHiddenQuads).
  void QueueTriangles(const void* vertices, int vertexCount, const VertexLayout& layout, const UvMap* map = nullptr,
                      bool texelOnPixel = false, bool solid = false);
  // Sends the held run and every run ended before it, if any.
  void Flush();
  bool HasPendingRun() const { return pendingCount_ > 0 || !heldParts_.empty(); }
  // The GL draws the held run and the runs that wait will take, at the least.
  size_t DrawsWaiting() const { return deferredParts_.size() + (HasPendingRun() ? 1 : 0); }
  // Whether it can change how the held run is drawn that the next draw lies texel on pixel: the
  // run is empty or lies so throughout, or a long enough stretch of such draws at its end would be
  // sent unfiltered on its own.
  bool WantsTexelOnPixel() const { return pendingCount_ == 0 || pendingTexelOnPixel_ || StretchesGoUnfiltered(); }

  // Textures: pixels are 32-bit ARGB rows from the top; single level, no mipmaps.
  uint32_t CreateTexture(int width, int height, const uint32_t* pixels);
  void UpdateTexture(uint32_t texture, int x, int y, int width, int height, const uint32_t* pixels);
  void DeleteTexture(uint32_t texture);
  bool TextureSize(uint32_t texture, int& width, int& height) const;
  // Reads a texture's pixels back as ARGB rows from the top.
  bool ReadTexture(uint32_t texture, std::vector<uint32_t>& out);
  size_t TextureCount() const { return textures_.size(); }

  bool CreateRenderTarget(int width, int height, RenderTarget& out, std::string& error);
  void DeleteRenderTarget(RenderTarget& target);
  // Makes a large target of that size ahead and keeps it for the next CreateRenderTarget of
  // that size, unless one is kept already (or there is no room for another).
  void KeepSpareRenderTarget(int width, int height);
  // Draws go into the target until EndRenderTarget, which restores the previous target
  // and viewport. Nested begins are allowed.
  void BeginRenderTarget(const RenderTarget& target);
  void EndRenderTarget();
  bool InRenderTarget() const { return !targetStack_.empty(); }
  int TargetWidth() const { return targetWidth_; }
  int TargetHeight() const { return targetHeight_; }

  // Reads a rectangle of the current target as ARGB rows from the top.
  bool ReadPixels(int x, int y, int width, int height, uint32_t* out);
  // Reads a whole render target's texture (the target need not be current).
  bool ReadRenderTarget(const RenderTarget& target, std::vector<uint32_t>& out);

  // Marks the end of the frame's backdrop: what was drawn on the window since its last clear of
  // the whole target (an island's ground, say), which is often drawn alike frame after frame. Once
  // it has been drawn alike two frames running, the device keeps a copy of the output; while it is
  // then drawn alike, the copy goes back onto the output and the draws still waiting are dropped.
  // Alike means exactly: the same clear, and every draw since with the same vertices, states and
  // texture contents. A frame that marks no backdrop stops the recording until one marks it again.
  void MarkBackdrop();

  // Waits until GL has finished every command given so far.
  void Finish();
  // Forgets what GL state this device believes is set (after someone else called GL; a held
  // run must have been sent with Flush before that, as it draws with the device's states).
  void InvalidateState();

  // Counts of GL draw calls since the last reset (for tests of the state caches).
  uint64_t drawCalls = 0;
  uint64_t stateChanges = 0;
  uint64_t textureBinds = 0;  // textures bound to a unit for drawing
  // Vertices uploaded for GL's draws (a corner that a held run's triangles share counts once).
  uint64_t verticesSent = 0;
  // Quads of held runs left out because later quads of the same run put down all their pixels.
  uint64_t quadsHidden = 0;
  // Quads of ended runs left out or cut down to what later opaque quads leave showing.
  uint64_t quadsCovered = 0;
  // Pixels of ended runs' quads left out because they sample only clear texels that leave the
  // pixels as they were, and the quads sent as bands instead of whole for it.
  uint64_t clearPixelsLeftOut = 0;
  uint64_t quadsTrimmed = 0;
  // Backdrops copied aside, and backdrops put back from the copy instead of drawn.
  uint64_t backdropsKept = 0;
  uint64_t backdropsShown = 0;
  // Pixels of shown backdrops left out because opaque quads drawn after them replace them.
  uint64_t backdropPixelsCovered = 0;
  // Clears that reached GL (a clear under a backdrop shown from its copy never does).
  uint64_t clearsMade = 0;

 private:
  struct Stage {
    uint32_t colorOp = op::Modulate, colorArg1 = arg::Texture, colorArg2 = arg::Current;
    uint32_t alphaOp = op::SelectArg1, alphaArg1 = arg::Texture, alphaArg2 = arg::Current;
    uint32_t minFilter = filter::Point, magFilter = filter::Point, mipFilter = filter::None;
    uint32_t texture = 0;
  };
  struct TextureRecord {
    int width = 0, height = 0;
    int minFilter = -1, magFilter = -1;  // GL values last applied to the texture object
    bool opaque = false;                 // every texel's alpha is 255, as far as the uploads show
    uint32_t leastVisibleAlpha = 1;      // no texel's alpha lies in 1 .. this - 1 (256: all are 0)
    // The largest rectangle of opaque texels, columns box[0] .. box[2] - 1 and rows box[1] ..
    // box[3] - 1 (empty: none known).
    int box[4] = {0, 0, 0, 0};
    uint64_t version = 0;  // changes whenever the texels may have (see textureVersions_)
    // The texels known to be clear (alpha 0), a bit each, in rows of ClearWords(width) words
    // (empty: none known).
    std::vector<uint64_t> clear;
    // The texels known to be opaque (alpha 255), laid out alike (empty: none known).
    std::vector<uint64_t> opaqueTexels;
  };
  // The blending and alpha-test states, as asked for or as GL has them.
  struct PixelStates {
    bool blend = false;
    Blend src = Blend::One, dst = Blend::Zero;
    bool alphaTest = false;
    uint32_t alphaRef = 0;
  };
  // What a held run's vertices show, for choosing cheaper states with the same pixels.
  struct RunFacts {
    bool held = false;     // false: a draw of the caller's own, drawn with the states as asked
    uint32_t colours = 0;  // every vertex colour ANDed together (0: not known)
    bool texelOnPixel = false;
    bool solid = false;  // every texel sampled, laid texel on pixel, is opaque
  };
  // A part of the held run (its vertices in pending_, from byte `begin`), drawn with its own
  // stage 0 texture and facts.
  struct HeldPart {
    uint32_t texture = 0;
    size_t begin = 0;
    int count = 0;
    bool texelOnPixel = false, solid = false;
    bool replaces = false;  // its fragments replace the pixels whatever was there
  };
  // A run ended but not yet sent (see EndRun), with the states it is drawn with: its parts are
  // deferredParts_[partsBegin, partsEnd), their vertices in deferredBytes_.
  struct DeferredRun {
    size_t partsBegin = 0, partsEnd = 0;
    VertexLayout layout;
    Stage stages[kStages];
    PixelStates asked;
  };
  // The pixels an opaque quad of an ended run surely replaces: columns x0..x1 and rows y0..y1.
  struct Cover {
    int x0, y0, x1, y1;
  };
  struct SavedTarget {
    uint32_t framebuffer;
    int width, height;
    int vx, vy, vw, vh;
  };

  void ApplyStages(const RunFacts& facts);
  // Blending and the alpha test for a draw: as asked, or for a held run whose facts allow it,
  // cheaper states that leave the same pixels.
  PixelStates StatesFor(const RunFacts& facts) const;
  // Sets StatesFor(facts) in GL.
  void ApplyPixelStates(const RunFacts& facts);
  // Leaves out of the parts each upright quad whose pixels later quads of parts that replace the
  // pixels all cover, and moves what is left together in pending_ (parts in order, from the start).
  void DropHiddenQuads(std::vector<HeldPart>& parts);
  // Whether the part being queued (pendingCount_ vertices from partBegin_) replaces the pixels it
  // draws, with stage 0's texture as bound.
  bool PartReplaces() const;
  // The part being queued, as a held part.
  HeldPart QueuedPart(bool replaces) const;
  // Whether the held run and every held part lie texel on drawn pixels, so that stage 0's filters
  // change none of their pixels.
  bool HeldRunUnfiltered() const;
  // Sends one part of a run, its vertices from base, with the current states.
  void SendPart(const uint8_t* base, const HeldPart& part);
  // Ends the held run: a run of screen vertices waits, with the states it is drawn with, for
  // SendEnded; any other run goes to GL at once, after the runs that wait.
  void EndRun();
  // Sends the ended runs, first leaving out of them what later opaque quads cover, and with the
  // parts of one texture and states drawn together where no part between overlaps them.
  void SendEnded();
  // The order SendEnded draws the ended runs' parts in (sendOrder_): each part, in turn, joins the
  // latest earlier group drawn as it is, unless a part of a later group overlaps it.
  void GroupEndedParts();
  bool RunsDrawAlike(const DeferredRun& a, const DeferredRun& b) const;
  // Leaves out of the ended runs each quad, or each upright quad's pixels, that a later quad of
  // an opaque texture rectangle at full alpha replaces.
  void CutCoveredQuads();
  // How a quad of this part of an ended run replaces the pixels it puts down: not surely
  // (kCoversNone), all of them (kCoversAll: nothing blends or tests), or, at full vertex alpha,
  // wherever it samples only texels of its texture's opaque box or, unfiltered, of the largest
  // opaque rectangle among the texels it samples (kCoversBox; the texture's record, and whether it
  // samples filtered).
  enum { kCoversNone, kCoversAll, kCoversBox };
  int PartCovers(const DeferredRun& run, const HeldPart& part, const TextureRecord*& texture, bool& linear) const;
  // The largest rectangle of opaque texels (columns rect[0] .. rect[2] - 1, rows rect[1] .. rect[3]
  // - 1) among those a quad samples whose texel coordinates run from s0 to s1 and t0 to t1, kept
  // while the texels stay as they are; null where there is none.
  const int* SpriteCore(uint32_t id, const TextureRecord& texture, double s0, double s1, double t0, double t1);
  // Cuts a quad of an ended run (6 vertices at quad, of a part laid out so) to what the covers
  // after it that overlap it (quadCovers_[list.first, list.second)) leave showing, appended to
  // cutBytes_; false, with nothing appended, where the pieces would not draw exactly the quad's
  // pixels.
  bool CutQuad(const uint8_t* quad, const VertexLayout& layout, const HeldPart& part, std::pair<size_t, size_t> list);
  // Writes the ended runs' vertices anew, part by part in order: each quad of a part of quads goes
  // to replace(run, part, quad, its order over all ended runs), which appends to cutBytes_ what
  // stands for it and answers true, or answers false to keep it as it was; other parts stay whole.
  template <typename Replace>
  void RewriteEndedQuads(Replace&& replace);
  // Leaves out of the ended runs' quads laid texel on pixel, where a clear texel leaves the pixel
  // as it was, what samples only clear texels: each such quad goes as a few bands of its rows,
  // each cut to the columns its other texels span.
  void TrimClearTexels();
  // The record of the texture this part samples when its clear texels leave the pixels as they
  // were and it lies texel on the pixels GL draws (null otherwise, or when none is known clear).
  const TextureRecord* TrimmableTexture(const DeferredRun& run, const HeldPart& part) const;
  // Appends to cutBytes_ the bands of a quad (6 vertices at quad) that sample texels other than
  // clear ones; false, with nothing appended, where it is worth sending whole.
  bool TrimQuad(const uint8_t* quad, const VertexLayout& layout, uint32_t id, const TextureRecord& texture);
  // Fills bands_ with the bands of texel columns c0 .. c1 - 1 and rows r0 .. r1 - 1 of a texture
  // (an empty band where a row shows nothing); the pixels they leave out, or 0 where sending the
  // rectangle whole costs less.
  long FindBands(const TextureRecord& texture, int c0, int r0, int c1, int r1, int xPhase, int yPhase);
  // Whether a stretch of draws laid texel on pixel, sent on its own, would go unfiltered where the
  // run around it goes filtered: stage 0 alone samples, filtered, onto the pixels GL draws.
  bool StretchesGoUnfiltered() const;
  // The pixels the upright boxes of a queued array's triangle pairs cover within the viewport.
  double BoxPixels(const uint8_t* vertices, int vertexCount, size_t stride) const;
  // Sends the held run up to the stretch laid texel on pixel at its end, which stays held as a
  // run of its own.
  void SendAllButStretch();
  // Whether unit u samples a texture under the current stages (a disabled stage ends the cascade).
  bool StageEnabled(int u) const;
  // Whether stage 0 (with stage 1 off), for vertices of full alpha, gives every fragment of a run
  // with these facts full alpha (full), or else an alpha of 0 or over `above`.
  bool Stage0Alphas(bool full, uint32_t above, const RunFacts& facts) const;
  // Every vertex colour of the array ANDed together (0 without colours).
  static uint32_t ColourAnd(const uint8_t* vertices, int vertexCount, const VertexLayout& layout);
  // Whether a run with these facts samples some texture filtered.
  bool RunFiltered(const RunFacts& facts) const;
  // Whether stage 0's texel-on-pixel facts hold on the pixels GL draws (not scaled onto the window).
  bool TexelsOnDrawnPixels(const RunFacts& facts) const;
  // Whether GL draws the engine's pixels themselves: engine pixels scaled onto the window are not
  // the pixels GL samples for (a render target is never scaled).
  bool EnginePixelsDrawn() const { return flipped_ || scale_ == 1.0; }
  void ApplyProjection(bool world);
  // Writes bytes to the stream buffer bound at target, from kStreamOffset on; its storage
  // (capacity bytes) grows when too small and is otherwise written over: GL keeps draws already
  // made from seeing the new bytes, and the software rasteriser has read a draw's vertices and
  // indices before it goes on.
  void Upload(uint32_t target, size_t& capacity, size_t bytes, const void* data);
  // Copies vertices into the stream buffer (colours swizzled where GL lacks BGRA arrays) and
  // points the arrays at it.
  void StreamVertices(const uint8_t* base, int vertexCount, const VertexLayout& layout);
  // Binds a stream buffer (or none, 0) to GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER unless it is.
  void BindStream(uint32_t target, uint32_t buffer);
  // Draws what StreamVertices sent; paired: indices that ShareCorners made in pairs.
  void DrawStreamed(Primitive kind, int first, int vertexCount, const uint16_t* indices, int indexCount, bool paired);
  // Fills shared_ and sharedIndices_ with the held run's vertices, each triangle's corners that
  // repeat one of the triangle before it named by index instead of sent again; with pairs, in
  // pairs of triangles (a quad's two, or a lone triangle and a zero-area one). False when the run
  // is too short to gain or too long for 16-bit indices. The common screen vertex goes in without
  // the z and rhw it never uses (sharedLayout_).
  // Sets colours to every vertex colour of the run ANDed together.
  bool ShareCorners(const uint8_t* in, int vertexCount, bool pairs, uint32_t& colours);
  // Adds a zero-area triangle after an indexed triangle list whose last piece would hold an even
  // number of triangles; indices has room for three more.
  static void PadLastPiece(uint16_t* indices, size_t& count);
  // Whether a triangle of pre-transformed vertices (stride bytes apart) lies wholly beside the
  // viewport, so that it covers none of its pixels.
  bool OutsideViewport(const uint8_t* triangle, size_t stride) const;
  // Adds what decides a draw's pixels to the backdrop's record: the call, the states it is drawn
  // with, its textures' versions and its bytes.
  void RecordDraw(uint32_t call, const uint8_t* vertices, size_t vertexBytes, const VertexLayout& layout,
                  const uint16_t* indices, int indexCount, const UvMap* map);
  // Adds bytes to the record while recording; a record grown too long is given up.
  void Record(const void* data, size_t bytes);
  // Forgets the held run and the runs that wait, unsent.
  void DropWaiting();
  // The backdrop's copy: made (or remade) at the output's size, with the program that draws it
  // back; false where GL has neither.
  bool BackdropTarget();
  bool BackdropProgram();
  // Copies the output rectangle into the backdrop's copy.
  void KeepBackdrop();
  // Makes the clear that waits (see Clear), if one does.
  void MakePendingClear();
  // Flush, then the waiting clear: whatever reaches GL next comes after all that was asked for.
  // (Flush alone leaves the clear waiting: it also runs between a clear and the backdrop's mark.)
  void FlushWithClear();
  // Draws the copy onto the output rectangle, texel on pixel: whole, or with cut (the ended runs'
  // covers found by CutCoveredQuads) as the pieces that the covers leave showing.
  void DrawBackdrop(bool cut);
  // Fills backdropPieces_ with the pieces of the output that covers_ leaves showing, a cell of their
  // grid at a time; the pixels left out.
  long CutBackdrop();
  void ReleaseBackdrop();
  // A new texture object bound to unit 0, single level, unfiltered, with that wrap (0 on failure);
  // GL's error state is clear for its upload.
  uint32_t NewTexture(int wrap);
  void ApplyViewport();
  void ApplyCull();
  void SelectUnit(int unit);
  void BindTarget(uint32_t framebuffer, int width, int height);
  void UpdateOutput();
  // A rectangle of the current target in engine pixels (y from the top) as GL window pixels.
  void ToWindow(int x, int y, int w, int h, int& gx, int& gy, int& gw, int& gh) const;

  void* window_ = nullptr;
  void* context_ = nullptr;
  DeviceInfo info_;
  Stage stages_[kStages];
  bool stagesDirty_ = true;
  uint32_t unitTexture_[kStages] = {0, 0};  // what GL has bound on each unit
  bool unitEnabled_[kStages] = {false, false};
  bool unitKnown_[kStages] = {false, false};  // false: GL's enable state must be set anew
  Stage appliedCombiner_[kStages];
  bool combinerValid_[kStages] = {false, false};
  bool stagesTexelOnPixel_ = false;  // whether ApplyStages last set stage 0 unfiltered for texels on pixels
  PixelStates asked_;
  PixelStates applied_;
  bool appliedKnown_ = false;  // false: GL's blending and alpha test must be set anew
  bool lighting_ = false;
  // Whether GL is known to have no depth test on (false also after someone else's GL calls, which
  // may have set a depth test or a colour mask: a fragment might then not replace the pixel).
  bool depthTestOff_ = false;
  bool depthWrite_ = true;
  // Which of lighting_, depthWrite_ and the depth test (on unless depthTestOff_) GL is known to have
  // as recorded: none until each is set, and after someone else's GL calls.
  enum : uint8_t { kLightingKnown = 1, kDepthWriteKnown = 2, kDepthTestKnown = 4 };
  uint8_t fixedKnown_ = 0;
  std::vector<uint64_t> covered_;    // the viewport's pixels, a bit each, for DropHiddenQuads
  std::vector<uint8_t> hiddenKeep_;  // which of a run's quads DropHiddenQuads keeps
  int activeUnit_ = -1;
  uint32_t whiteTexture_ = 0;
  std::unordered_map<uint32_t, TextureRecord> textures_;

  Cull cull_ = Cull::CounterClockwise;
  int vx_ = 0, vy_ = 0, vw_ = 0, vh_ = 0;
  int targetWidth_ = 0, targetHeight_ = 0;
  int logicalWidth_ = 0, logicalHeight_ = 0;
  int outX_ = 0, outY_ = 0, outW_ = 0, outH_ = 0;  // output rectangle, GL window coordinates
  double scale_ = 1.0;
  uint32_t framebuffer_ = 0;
  bool flipped_ = false;     // drawing into a render target: GL rows run top-down
  bool widened_ = false;     // GL's viewport is twice the engine's, centred on it (see ApplyViewport)
  int projectionMode_ = -1;  // 0 screen, 1 world, -1 unknown
  float world_[16], view_[16], projection_[16];
  std::vector<SavedTarget> targetStack_;
  // Large render targets given back, kept for the next request of the same size: a new one
  // costs the software renderer a freshly zeroed allocation (over ten milliseconds at 1024 x
  // 1024, page by page), which a popup opening in the middle of a frame would otherwise pay.
  std::vector<RenderTarget> spareTargets_;
  static constexpr size_t kSpareTargets = 2;
  static constexpr int kSpareTargetMinPixels = 256 * 256;
  uint32_t vertexBuffer_ = 0, indexBuffer_ = 0;          // the stream buffers
  uint32_t boundArray_ = 0, boundElements_ = 0;          // the buffers bound to their targets
  size_t vertexCapacity_ = 0, indexCapacity_ = 0;        // the bytes of storage they have
  std::vector<uint8_t> staging_;                         // vertices with swizzled colours
  std::vector<uint8_t> pending_;                         // the held run's vertices
  std::vector<uint8_t> shared_;                          // the held run's vertices, repeated corners left out
  std::vector<uint16_t> sharedIndices_;                  // the held run's triangles as indices into shared_
  std::vector<void*> frameFences_;                       // one fence behind each frame still queued, oldest first
  size_t sharedVertexCount_ = 0, sharedIndexCount_ = 0;  // what of them the last run filled
  VertexLayout sharedLayout_;                            // how shared_ lays its vertices out
  std::vector<uint16_t> plainIndices_;                   // 0, 1, 2...: a plain list's indices
  int pendingCount_ = 0;                                 // vertices of the part being queued, from partBegin_
  size_t partBegin_ = 0;
  std::vector<HeldPart> heldParts_;  // the held run's earlier parts, each kept past a texture change
  std::vector<HeldPart> sendParts_;  // the parts being sent
  bool pendingSolid_ = false;
  bool pendingTexelOnPixel_ = false;
  bool filtersChangedInRun_ = false;  // stage 0's filters changed while the held run was kept
  // The draws laid texel on pixel at the end of the part being queued: from this byte of
  // pending_, over this many pixels (0: none), all solid or not.
  size_t stretchBegin_ = 0;
  double stretchPixels_ = 0.0;
  bool stretchSolid_ = false;
  std::vector<uint8_t> stretchCopy_;
  std::vector<DeferredRun> deferredRuns_;  // runs ended and not yet sent, in order
  std::vector<HeldPart> deferredParts_;
  std::vector<uint8_t> deferredBytes_;
  std::vector<uint8_t> cutBytes_;  // the ended runs' vertices as CutCoveredQuads leaves them
  std::vector<uint8_t> cutMarks_;  // per quad of the ended runs: kept, left out or cut
  std::vector<Cover> covers_;
  std::vector<std::vector<uint32_t>> coverCells_;    // covers_ by the grid cells they overlap (see CutCoveredQuads)
  std::vector<size_t> coverSeen_;                    // per cover: the last quad (its order + 1) that met it
  std::vector<uint32_t> quadCovers_;                 // the covers that overlap each quad to be cut, quad by quad
  std::vector<std::pair<size_t, size_t>> cutLists_;  // per quad to be cut: its covers, in quadCovers_
  // A part of the ended runs as SendEnded draws it: deferredParts_[part], of deferredRuns_[run],
  // in groups_[group].
  struct SendItem {
    size_t run, part, group;
  };
  // The most vertices one draw of grouped parts takes, as many as one held run holds.
  static constexpr int kDrawLimit = 1 << 16;
  std::vector<uint8_t> mergedBytes_;  // grouped parts' vertices, drawn as one
  std::vector<SendItem> sendOrder_;
  // A group of parts drawn together: the run whose states they share, their texture, the box round
  // their vertices and their items (itemNext_ chains them, from first to last).
  struct PartGroup {
    size_t run;
    uint32_t texture;
    float box[4];
    size_t first, last;
  };
  std::vector<PartGroup> groups_;
  std::vector<size_t> itemNext_;
  std::vector<SendItem> groupItems_;
  std::vector<std::array<float, 4>> itemBoxes_;  // the box round each item's vertices
  // The triangles of a part, and of an earlier item, that meet the other's box.
  std::vector<std::array<float, 4>> ownTriangles_, otherTriangles_;
  struct Piece {
    float l, t, r, b;
  };
  std::vector<Piece> pieces_, nextPieces_;  // a quad being cut
  // A band of a quad being trimmed: texel rows top .. bottom - 1, columns left .. right - 1.
  struct Band {
    int top, bottom, left, right;
  };
  std::vector<Band> bands_;
  // The bands found for a texture's rectangle of texels (TrimKey: the texture, c0, r0, c1, r1, and
  // the phases of its texel edges among the rasteriser's blocks),
  // while its texels stay as they were: trimBands_[first, first + count), leaving out `saved`
  // pixels (0: the rectangle goes whole).
  struct TrimKey {
    uint32_t texture;
    int c0, r0, c1, r1, phases;
    bool operator==(const TrimKey& o) const {
      return texture == o.texture && c0 == o.c0 && r0 == o.r0 && c1 == o.c1 && r1 == o.r1 && phases == o.phases;
    }
  };
  struct TrimKeyHash {
    size_t operator()(const TrimKey& k) const {
      uint64_t h = k.texture;
      for (int v : {k.c0, k.r0, k.c1, k.r1, k.phases}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  struct TrimKept {
    uint64_t version = 0;
    size_t first = 0, count = 0;
    long saved = 0;
  };
  std::unordered_map<TrimKey, TrimKept, TrimKeyHash> trimKept_;
  // The opaque rectangles found for a texture's rectangle of texels (see SpriteCore).
  struct CoreKept {
    uint64_t version = 0;
    int rect[4] = {0, 0, 0, 0};
  };
  std::unordered_map<TrimKey, CoreKept, TrimKeyHash> coreKept_;
  std::vector<Band> trimBands_;
  VertexLayout pendingLayout_;
  uint32_t textureFactor_ = 0xFFFFFFFFu;
  uint64_t textureVersions_ = 0;  // the last version given to a texture's texels
  // The frame's backdrop (see MarkBackdrop): the record of what was drawn since the whole target
  // was cleared, the last frame's and the one the copy was made of, and the copy itself.
  struct Backdrop {
    bool wanted = false;     // a frame marked a backdrop lately: the next clear starts a record
    bool marked = false;     // this frame marked one
    bool recording = false;  // the draws since the clear are being recorded
    // Shown this frame: the copy goes onto the output when the ended runs after it are sent, so that
    // what their opaque quads cover is left out of it (see SendEnded).
    bool waiting = false;
    std::vector<uint8_t> record, last, kept;
    uint32_t framebuffer = 0, texture = 0;
    int width = 0, height = 0;
    // The program that draws the copy back (0: none, or none to be had).
    uint32_t program = 0;
    bool programTried = false;
  };
  Backdrop backdrop_;
  // The pieces of a waiting backdrop drawn (output pixels, columns l .. r - 1, rows t .. b - 1 from
  // the top).
  struct BackdropPiece {
    int l, t, r, b;
  };
  std::vector<BackdropPiece> backdropPieces_, cellPieces_, nextCellPieces_;
  std::vector<float> backdropVertices_;
  // A clear of the window not yet made (see Clear), in GL's window coordinates.
  struct PendingClear {
    uint32_t argb = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<PendingClear> pendingClear_;
  bool arraysValid_ = false;  // the array pointers are set for arraysLayout_ in the stream buffer
  VertexLayout arraysLayout_;
  bool arraysUnits_[kStages] = {false, false};
};

}  // namespace platform::gl
