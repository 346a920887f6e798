// The window icon read from content: pixels of a picture, nothing for a missing, damaged or oversized file.
#include "game/shell/window_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/content_fixture.h"

namespace {

// Writes small BMP files into the fixture's content and checks what ReadWindowIcon makes of them.
// Put16 and Put32 append low byte first and feed Bmp24, so the expected pixels rest on bytes laid
// out here. One test follows a good picture to its pixels; the other pairs an empty result with
// what the log may say.
class WindowIcon : public testing_support::ContentTest {
 protected:
  WindowIcon() : ContentTest("window_icon", 64, 64) {}
};

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A 24-bit bottom-up BMP laid out byte by byte from the file format, not by any writer of ours.
std::string Bmp24(int width, int height, uint32_t topLeftRgb, uint32_t otherRgb) {
  // BMP rows are padded to a multiple of four bytes: width 3 gives 9 bytes of pixels in a row of
  // 12.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  std::string s = "BM";
  Put32(s, static_cast<uint32_t>(54 + rowBytes * height));
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, static_cast<uint32_t>(width));
  Put32(s, static_cast<uint32_t>(height));
  Put16(s, 1);
  Put16(s, 24);
  for (int i = 0; i < 6; ++i) Put32(s, 0);
  // A positive height puts the bottom row first, so row 0, with the marked pixel, is written last.
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = (x == 0 && y == 0) ? topLeftRgb : otherRgb;
      row += static_cast<char>(rgb & 0xFF);
      row += static_cast<char>((rgb >> 8) & 0xFF);
      row += static_cast<char>((rgb >> 16) & 0xFF);
    }
    row.resize(static_cast<size_t>(rowBytes), '\0');
    s += row;
  }
  return s;
}

TEST_F(WindowIcon, APictureGivesItsPixelsTopDown) {
  WriteFile("img/icon.bmp", Bmp24(3, 2, 0xFF2010, 0x0040C0));
  const WindowHandler::Icon icon = ReadWindowIcon("img/icon.bmp");
  ASSERT_EQ(icon.width, 3);
  ASSERT_EQ(icon.height, 2);
  ASSERT_EQ(icon.argb.size(), 6u);
  EXPECT_EQ(icon.argb[0] & 0xFFFFFFu, 0xFF2010u);
  // Index 5 is x 2, y 1 in rows of three. The mask drops the top byte, as a 24-bit file holds no
  // alpha.
  EXPECT_EQ(icon.argb[5] & 0xFFFFFFu, 0x0040C0u);
  EXPECT_EQ(log().Find("icon"), -1) << "nothing to report";
}

TEST_F(WindowIcon, WhatCannotBeAnIconGivesNoneAndOnlyAProblemIsLogged) {
  struct Case {
    const char* what;
    std::string bytes;   // empty: no file at all
    const char* logged;  // nullptr: nothing logged
  };
  // The missing case must stay first, because a file written by a later case remains for the rest
  // of the loop.
  const Case cases[] = {
      {"missing: the archive may come later", "", nullptr},
      {"damaged", "BM this is no picture", "Cannot decode the window icon"},
      {"larger than an icon", Bmp24(300, 2, 0, 0), "is not used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    if (!c.bytes.empty()) WriteFile("icon.bmp", c.bytes);
    const WindowHandler::Icon icon = ReadWindowIcon("icon.bmp");
    EXPECT_TRUE(icon.argb.empty());
    EXPECT_EQ(icon.width, 0);
    if (c.logged)
      EXPECT_GE(log().Find(c.logged), 0);
    else
      EXPECT_EQ(log().Find("icon"), -1);
  }
}

}  // namespace
