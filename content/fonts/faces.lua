-- Face names the game asks for, and the registered family that draws each.
-- Families are the TrueType family names of the files in this folder.
FACES = {
  ["times new roman"] = "DejaVu Serif",
  ["Verdana"] = "DejaVu Sans",
  ["Arial"] = "DejaVu Sans",
  ["Tahoma"] = "DejaVu Sans",
  ["Courier New"] = "DejaVu Sans Mono",
}
