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

	-- Goals, levels and game modes
	GOAL_L1_CABINS = "Build 2 cabins",
	GOAL_L1_WORKSHOP = "Build a workshop",
	GOAL_L1_CONNECT = "Connect a cabin to the workshop by road",
	GOAL_L1_BUILDNEW = "Build %PARAM% more stalls",
	GOAL_L1_FUN = "Reach a fun rating of 10",
	GOAL_L1_TOURISTS = "Welcome 20 tourists",
	GOAL_L2_HOTEL = "Build a hotel",
	GOAL_L2_POLLUTION = "Keep pollution below 30",
	GOAL_L2_GOLD = "Save 3,000 gold",
	LEVEL_2_NAME = "Coral Bay",
	LEVEL_2_INTRO = "Coral Bay wants a hotel, and clean water around it.",
	LEVEL_2_WIN = "Coral Bay is the talk of the coast!",
	LEVEL_TIMED_NAME = "Seven Days",
	LEVEL_TIMED_INTRO = "Earn as much as you can before the days run out.",
	LEVEL_TIMED_WIN = "Time is up. Here is what your days brought in.",
	GAME_MODE_TIMED = "Timed game",
	GAME_MODE_TIMELESS = "Free play",
	DAYS_TXT = "Day",
	SUMMARY_TIMED_TITLE = "Your days",
	SUMMARY_DAY_1 = "Day 1",
	SUMMARY_DAY_2 = "Day 2",
	SUMMARY_DAY_3 = "Day 3",
	SUMMARY_DAY_4 = "Day 4",
	SUMMARY_DAY_5 = "Day 5",
	SUMMARY_DAY_6 = "Day 6",
	SUMMARY_DAY_7 = "Day 7",
	SUMMARY_DAY_8 = "Day 8",
	SUMMARY_DAY_9 = "Day 9",
	SUMMARY_PROFIT_TOTAL = "Total profit",
	SUMMARY_BEST_SCORE = "Best score",
}
