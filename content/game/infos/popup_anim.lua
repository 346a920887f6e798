-- How popups open and close: each animation is a list of steps played one after another.
StartAnimations = { "PopupStart1", "PopupStart2" }
EndAnimations = { "PopupEnd" }

-- Drops in from above the screen while fading in.
PopupStart1 = {
  { From = { 0.3, -0.4 }, To = { 0.3, 0.35 }, Duration = 0.25, XFade = { 0, 1 } },
}

-- Slides in from the left and settles.
PopupStart2 = {
  { From = { -0.5, 0.35 }, To = { 0.32, 0.35 }, Duration = 0.2 },
  { To = { 0.3, 0.35 }, Duration = 0.05 },
}

-- Falls off the bottom of the screen.
PopupEnd = {
  { To = { 0.3, 1.1 }, Duration = 0.2, XFade = { 1, 0 } },
}
