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

	-- Research, consultants and trophies
	BLUEPRINT_COMPLETE_P = "Research done: the %PARAM% can now be built.",
	CONSULTANTS = "Consultants",
	HIRE_COST = "Hire cost",
	UPKEEP_COST = "Upkeep a day",
	STATUS_TXT = "Status",
	HIRE_TXT = "Hire",
	DISMISS_TXT = "Dismiss",
	HIRED_TXT = "Hired",
	NOT_HIRED = "Not hired",
	NOT_AVAILABLE = "No consultant available.",
	CONSULTANT_HIRED_P = "%PARAM% joins your island.",
	CONSULTANT_DISMISSED_P = "%PARAM% has left your island.",
	CONSULTANT_UPKEEP_FAILED = "A consultant left: there was no Gold for the upkeep.",
	CONFIRM_DISMISS_CONSULTANT = "Dismiss this consultant?",
	CANT_AFFORD_CONSULTANT = "You cannot afford this consultant.",
	MARLA_NAME = "Marla the builder",
	TOMAS_NAME = "Tomas the hotelier",
	INES_NAME = "Ines the warden",
	KOFI_NAME = "Kofi the promoter",
	SAGA_NAME = "Saga the gardener",
	CONSULTANT_MARLA_DESC = "Every building costs a fifth less Gold.",
	CONSULTANT_TOMAS_DESC = "Hotels earn more and go up faster.",
	CONSULTANT_INES_DESC = "Fewer incidents and less pollution.",
	CONSULTANT_KOFI_DESC = "More tourists arrive and have more fun.",
	CONSULTANT_SAGA_DESC = "Decorations do more for the island's eco value.",
	UPGRADE_QUICKHANDS = "Quick hands: workshops work faster.",
	UPGRADE_HAPPYFEET = "Happy feet: tourists tire more slowly.",
	UPGRADE_WARMWELCOME = "Warm welcome: hotel guests pay more.",
	UPGRADE_SPRINKLERS = "Sprinklers: apple trees grow faster.",
	UPGRADE_POSTERS = "Posters: more customers for cafes and stalls.",
	UPGRADE_BIGOVENS = "Big ovens: pies bake faster.",
	TROPHY_FIRST_ISLAND = "First island",
	TROPHY_FIRST_ISLAND_DESC = "Complete the first island.",
	TROPHY_COLLECTOR = "Collector",
	TROPHY_COLLECTOR_DESC = "Earn three other trophies.",
	TROPHY_CROWD = "Full house",
	TROPHY_CROWD_DESC = "Host 50 tourists at once.",
	TROPHY_GOOD_DAY = "Good day",
	TROPHY_GOOD_DAY_DESC = "Take 1,000 Gold in one day.",
	TROPHY_TYCOON = "Tycoon",
	TROPHY_TYCOON_DESC = "Make 10,000 Gold of profit on one island.",
	TROPHY_HIGH_SCORE = "High flyer",
	TROPHY_HIGH_SCORE_DESC = "Score 5,000 on a level.",
	TROPHY_BUILDER = "Builder",
	TROPHY_BUILDER_DESC = "Buy 20 buildings on one island.",
	TROPHY_CABINS = "Cabin village",
	TROPHY_CABINS_DESC = "Have 5 cabins standing.",
	TROPHY_HOTELIER = "Hotelier",
	TROPHY_HOTELIER_DESC = "Have 2 hotels standing.",
}
