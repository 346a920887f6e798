-- Face names the game asks for, and the registered family that draws each.
-- Families are the TrueType family names of the files in this folder.
FACES = {
  ["times new roman"] = "DejaVu Serif",
  ["Verdana"] = "DejaVu Sans",
  ["Arial"] = "DejaVu Sans",
  ["Tahoma"] = "DejaVu Sans",
  ["Courier New"] = "DejaVu Sans Mono",
}

-- Families that draw the characters a family lacks (Japanese, for one), the
-- way the system links fonts: each name or list of names is tried in order.
LINKS = {
  ["DejaVu Sans"] = "VL PGothic",
  ["DejaVu Serif"] = "VL PGothic",
  ["DejaVu Sans Mono"] = "VL Gothic",
}
