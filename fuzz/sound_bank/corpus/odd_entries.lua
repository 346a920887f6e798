SoundBank = {
  { Name = "button_press", Filename = "a.wav", SoundBias = 5 },
  { Name = "button_press", Filename = "", SoundBias = -1 },
  { Name = "", Filename = "b.wav" },
  "not a table",
  { Filename = "c.wav", SoundBias = 0/0 },
  { Name = "x", Filename = "x.wav", SoundBias = 1e308 },
}
