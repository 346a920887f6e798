-- Sound events of the sample game: each Name is an event, entries sharing a
-- Name are alternatives picked at random, SoundBias is the entry's gain (0.1..1).
SoundBank =
{
	-- user interface
	{ Name = "BUTTON_OVER", Filename = "sounds/button_over.wav", SoundBias = 0.5 },
	{ Name = "button_press", Filename = "sounds/button_press_a.wav", SoundBias = 0.8 },
	{ Name = "button_press", Filename = "sounds/button_press_b.wav", SoundBias = 0.8 },
	{ Name = "textbox_new_text", Filename = "sounds/text_tick.wav", SoundBias = 0.4 },
	{ Name = "HINT_OPEN", Filename = "sounds/hint_chime.wav", SoundBias = 0.7 },
	{ Name = "hint_up", Filename = "sounds/popup_open.wav", SoundBias = 0.5 },
	{ Name = "hint_close", Filename = "sounds/popup_close.wav", SoundBias = 0.5 },
	{ Name = "help_open", Filename = "sounds/popup_open.wav", SoundBias = 0.7 },
	{ Name = "help_close", Filename = "sounds/popup_close.wav", SoundBias = 0.7 },
	{ Name = "screen_transition", Filename = "sounds/whoosh.wav", SoundBias = 0.6 },

	-- game
	{ Name = "scene_change", Filename = "sounds/whoosh.wav", SoundBias = 0.8 },
	{ Name = "popup_open", Filename = "sounds/popup_open.wav", SoundBias = 0.8 },
	{ Name = "popup_close", Filename = "sounds/popup_close.wav", SoundBias = 0.8 },
	{ Name = "select_building", Filename = "sounds/button_press_a.wav", SoundBias = 1.0 },
	{ Name = "event_score_up", Filename = "sounds/score_tick.wav", SoundBias = 0.6 },
	{ Name = "event_construction_loop", Filename = "sounds/construction_loop.wav", SoundBias = 0.7 },
}
