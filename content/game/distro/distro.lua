-- The splash pages shown at start-up, in order. A key or mouse-button release skips a page
-- that allows it. Videos are read from disk, beside the archive.
Pages =
{
	{ Image = "distro/studio.png", StayTime = 1.5, FadeIn = 0.5, FadeOut = 0.5 },
	{ Video = "videos/island_intro.avi", FadeIn = 0.3, FadeOut = 0.3, Sound = "sounds/whoosh.wav" },
	{ Image = "distro/engine.png", StayTime = 1.5, FadeIn = 0.5, FadeOut = 0.5, AllowSkip = true },
}
