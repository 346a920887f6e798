-- The story: pages in order. Positions are pixels; "Text" is a string-table key.
cutscene = {
  { Name = "arrival", BGScene = "shore", Title = "STORY_ARRIVAL_TITLE", Text = "STORY_ARRIVAL_TXT", Next = "plan",
    FromX = 0, FromY = 0, ToX = 256, ToY = 0, PanDuration = 6, ScaleFrom = 1.0, ScaleTo = 1.2, ScaleDuration = 6,
    EnterEffect = "fadein", ExitEffect = "fadeout" },
  { Name = "plan", BGScene = "shore", Title = "STORY_PLAN_TITLE", Text = "STORY_PLAN_TXT", Prev = "arrival", Next = "start",
    FromX = 256, FromY = 0, ToX = 512, ToY = 0, PanDuration = 6 },
  { Name = "start", BGScene = "ui_img/panel_bg.png", Text = "STORY_START_TXT", Prev = "plan", Next = "END",
    EnterEffect = "fadein", AutoAdvance = 2, PanDuration = 3 },
}
