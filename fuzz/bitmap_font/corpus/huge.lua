Img = 'fonts/empty2.tga'
    Font = { { GlyphID = 65, x = 2147483647, w = 2147483647, h = 2147483647, Offset = 2147483647,
               PreOffset = 2147483647, u1 = -2147483647, u2 = 2147483647 },
             { Glyph = "B", x = -5, w = -7, h = -3, Offset = -2147483647 } }
