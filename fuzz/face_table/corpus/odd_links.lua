FACES = { ["Arial"] = "Arial", ["Verdana"] = "Tahoma", ["Tahoma"] = "Verdana", [1] = "x", ["y"] = 2, [""] = "" }
LINKS = { ["Arial"] = { "Arial", "DejaVu Sans", 5, "" }, ["DejaVu Sans"] = "Arial", [3] = "z", ["q"] = {} }
