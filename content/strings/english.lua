-- English texts of the sample game, by key. Built into localization/english.bin.
-- Keys: letters, digits and "_", compared without regard to case.
-- Texts: UTF-8, at most 1023 UTF-16 units; "%PARAM%" marks a value filled in
-- by the game, "\n" ends a line.
Strings = {
	-- Start-up and the window
	QUIT_YESNO = "Do you really want to quit?",
	QUIT_YES_NO = "Do you really want to quit?",
	QUIT_GAME = "Quit game",
	FULLSCREEN_ON = "Full screen",
	SETTINGS = "Settings",
	MUSIC_VOLUME = "Music volume",
	SOUND_VOLUME = "Sound volume",
	HINTS_ON = "Hints",
	RESUME = "Resume",
	LANGUAGE = "Language",
	LOADING = "Loading",
	CREDITS = "Credits",
	HIGHSCORE = "High scores",
	HINT_OPEN = "Open",
	YES = "Yes",
	NO = "No",
	OK = "OK",
	BACK = "Back",

	-- The menus
	PLAY = "Play",
	OPTIONS = "Options",
	GAME_MENU = "Game menu",

	-- Profiles
	CHANGE_USER = "Change player",
	NAME_TOO_SHORT = "Please type a name for your profile.",
	NAME_TOO_SHORT_TXT = "Please type a name for your profile.",
	PROFILE_WELCOME_TXT = "Welcome back, %PARAM%!",
	PROFILE_DELETE_TXT = "Delete the profile of %PARAM% for good?",

	-- Calendar
	WEEKDAY_MONDAY = "Monday",
	WEEKDAY_TUESDAY = "Tuesday",
	WEEKDAY_WEDNESDAY = "Wednesday",
	WEEKDAY_THURSDAY = "Thursday",
	WEEKDAY_FRIDAY = "Friday",
	WEEKDAY_SATURDAY = "Saturday",
	WEEKDAY_SUNDAY = "Sunday",

	-- Online scores
	SCORE_SENT_TXT = "Your score of %PARAM% was sent to the score table.",
	SCORE_FAILED_TXT = "The score table could not be reached.",

	-- The island
	HOTEL_TXT = "Hotel",
	BEACH_TXT = "Beach",
	WELCOME_TXT = "Welcome to Velandra, a well-known island resort.",

	-- The story
	STORY_ARRIVAL_TXT = "%PARAM%, the ferry leaves you on a quiet island with one jetty and a lot of sand.",
	STORY_PLAN_TXT = "Roads first, then a lodging, then the first tourists.",
	STORY_START_TXT = "The island is yours.",
}
