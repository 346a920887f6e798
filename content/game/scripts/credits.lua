-- The lines of the credits screen, top to bottom; a line starting with "*" is a heading.
CREDITS = {
  "*Velandra",
  "An island resort in the making",
  "",
  "*Engine",
  "Dravelin",
  "",
  "*Fonts",
  "DejaVu",
  "",
  "*Thanks",
  "Everyone who played the early islands",
  "",
}
