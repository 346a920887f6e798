// Cursor choice between the frame's requests, refused kinds, names, and files that cannot be used.
#include "game/shell/cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/content_fixture.h"
#include "tools/cursorgen/cursor_builder.h"

namespace {

// Tests the cursor in two halves: the choice among the requests of one frame, and the loading of
// the cursor files. Requests only gather until Update picks one kind, so each check of CurrentKind
// follows an Update. Cursors built with false serve the choice tests, and those built with true
// read their files from the fixture's content folder.
struct Req {
  int kind;
  bool forced;
};

TEST(Cursor, FrameRequestsChooseTheShownKind) {
  struct Case {
    const char* what;
    int before;
    std::vector<Req> requests;
    int shown;
  };
  // Unforced requests rank by kind, and a forced one beats them whatever its kind. In the case "a
  // later request resets forced", the second Pan request takes away the force of the first; Build
  // then wins as the higher kind, where a force that lasted would have shown Pan.
  const Case cases[] = {
      {"no request keeps the kind", kCursorDestroy, {}, kCursorDestroy},
      {"forced beats unforced", kCursorDefault, {{kCursorBuild, false}, {kCursorDefault, true}}, kCursorDefault},
      {"highest unforced wins", kCursorDefault, {{kCursorDestroy, false}, {kCursorInvalid, false}}, kCursorInvalid},
      {"highest forced wins", kCursorDefault, {{kCursorPan, true}, {kCursorInvalid, true}}, kCursorInvalid},
      {"a later request resets forced", kCursorDefault,
       {{kCursorPan, true}, {kCursorPan, false}, {kCursorBuild, false}}, kCursorBuild},
      {"one request", kCursorInvalid, {{kCursorPan, false}}, kCursorPan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VDACursor cursor(false);
    // The starting kind takes the same route as the requests under test, and the assertion stops
    // the case if it was not reached.
    cursor.Request(c.before, true);
    cursor.Update();
    ASSERT_EQ(cursor.CurrentKind(), c.before);
    for (const Req& r : c.requests) EXPECT_TRUE(cursor.Request(r.kind, r.forced));
    cursor.Update();
    EXPECT_EQ(cursor.CurrentKind(), c.shown);
    // With no new request the kind must stay, so this Update may neither fall back to the default
    // nor change the choice.
    cursor.Update();  // requests last one frame
    EXPECT_EQ(cursor.CurrentKind(), c.shown);
  }
}

TEST(Cursor, KindsOutsideTheListAreRefusedAndNamed) {
  testing_support::LogCapture log;
  VDACursor cursor(false);
  // 5 is the first number past the five kinds and -1 the nearest below them. Both are refused, but
  // the two refusals share one log line.
  EXPECT_FALSE(cursor.Request(5, true));
  EXPECT_FALSE(cursor.Request(-1, true));
  cursor.Update();
  EXPECT_EQ(cursor.CurrentKind(), kCursorDefault);
  EXPECT_EQ(log.Count("Cursor kind"), 1);
  const char* names[] = {"Default", "Pan", "Build", "Destroy", "Invalid"};
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(VDACursor::KindName(k), names[k]);
  EXPECT_STREQ(VDACursor::KindName(5), "Default");
  EXPECT_STREQ(VDACursor::KindName(-3), "Default");
}

class CursorFiles : public testing_support::ContentTest {
 protected:
  CursorFiles() : ContentTest("cursor_files", 64, 64) {}
};

TEST_F(CursorFiles, MissingOrBrokenFilesLeaveTheArrowWithALineEach) {
  // Pan gets a file that ends within its RIFF header and the other four kinds get none, hence one
  // "not loaded" line and four "could not be read" lines below.
  WriteFile("cursors/cursor_Pan.ani", "RIFF\x04\0\0\0ACON");
  {
    VDACursor cursor(true);
    for (int k = 0; k < VDACursor::kKindCount; ++k) EXPECT_FALSE(cursor.IsLoaded(k));
    EXPECT_EQ(log().Count("cursor_Pan.ani not loaded"), 1);
    EXPECT_EQ(log().Count("could not be read"), 4);
    // A kind without a loaded file can still be requested and becomes the current one; loading
    // affects the picture, not the choice.
    cursor.Request(kCursorPan, false);
    cursor.Update();
    EXPECT_EQ(cursor.CurrentKind(), kCursorPan);
  }
  // The archive is never asked: a cursor exists only as a loose file.
  VDACursor::Destroy();
}

// Tests and headless runs have no pointer to show, yet a good file is still read, checked and
// kept: a start without a display logs nothing about its cursors.
TEST_F(CursorFiles, GoodFilesLoadWithoutADisplayAndSayNothing) {
  const cursor_test::Bytes ani = cursor_test::Ani(cursor_test::AniLayout());
  // One valid file serves all five kinds. The string is built from an iterator pair because the
  // bytes may include zeros, where a plain C string would end.
  for (const char* name : {"Default", "Pan", "Build", "Destroy", "Invalid"})
    WriteFile(std::string("cursors/cursor_") + name + ".ani", std::string(ani.begin(), ani.end()));
  {
    VDACursor cursor(true);
    for (int k = 0; k < VDACursor::kKindCount; ++k) EXPECT_TRUE(cursor.IsLoaded(k)) << k;
    EXPECT_EQ(log().Count("Cursor file"), 0);
    cursor.Request(kCursorBuild, false);
    cursor.Update();
    EXPECT_EQ(cursor.CurrentKind(), kCursorBuild);
  }
  VDACursor::Destroy();
}

}  // namespace
