    Offset = 2
    Img = "fonts/sheet.tga"
    Font = {
      { Glyph = "A", GlyphID = 66, x = 16, y = 32, w = 10, h = 12, Offset = 1, PreOffset = -2,
        u1 = 3, v1 = 4, u2 = 10, v2 = 20 },
      { GlyphID = 67, x = 0, y = 0, w = 8, h = 18 },
      "not a table",
      { Glyph = "A", x = 99, w = 3, h = 15 },
      { Glyph = "B", x = 30, w = 9, h = 12 },
      { Glyph = " ", x = 50, w = 4, h = 12 },
      { Glyph = "\195\169", x = 1, w = 4, h = 4 },
      { Glyph = "\226\130\172", x = 3, w = 4, h = 4 },
      { GlyphID = 233, x = 40, y = 0, w = 9, h = 14 },
    }
