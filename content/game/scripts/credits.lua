-- The lines of the credits screen, top to bottom: a line starting with "#" is shown big, one
-- starting with "*" medium, any other small. The list rolls again from its top after the last.
CREDITS = {
  "#Velandra",
  "An island resort in the making",
  "",
  "*Engine",
  "Dravelin",
  "",
  "*Fonts",
  "DejaVu",
  "VL PGothic",
  "",
  "*Thanks",
  "Everyone who played the early islands",
  "",
  "",
  "",
}
