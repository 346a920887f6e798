-- The bitmap fonts each language draws its panels with; ResetFonts(file, language) switches to a
-- language's set. The Japanese set comes from VL PGothic, which holds every character of the
-- Japanese string table (the build checks it).
FONTS = {
  default = {
    { Name = "bigfont", Bitmap = "fonts/bigfont.lua" },
    { Name = "mediumfont", Bitmap = "fonts/mediumfont.lua" },
    { Name = "smallfont", Bitmap = "fonts/smallfont.lua" },
    { Name = "TinyFont", Bitmap = "fonts/TinyFont.lua" },
    { Name = "gamefont", Bitmap = "fonts/gamefont.lua" },
  },
  english = { MapTo = "default" },
  japanese = {
    { Name = "bigfont", Bitmap = "fonts/bigfont_ja.lua" },
    { Name = "mediumfont", Bitmap = "fonts/mediumfont_ja.lua" },
    { Name = "smallfont", Bitmap = "fonts/smallfont_ja.lua" },
    { Name = "TinyFont", Bitmap = "fonts/TinyFont_ja.lua" },
    { Name = "gamefont", Bitmap = "fonts/gamefont_ja.lua" },
  },
}
