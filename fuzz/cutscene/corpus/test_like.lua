cutscene = {
  { Name = 'one', BGScene = 'beach', Text = 'Hello %PARAM% and %PARAM%', Title = 'Dawn', Next = 'two',
    FromX = 0, ToX = 400, ScaleFrom = 1.0, ScaleTo = 2.0, ScaleDuration = 0, Voiceover = 'vo_one' },
  'not a page',
  { Name = 'two', BGScene = 'sea.png', Prev = 'one', Next = 'three', EnterEffect = 'FadeIn',
    ExitEffect = 'fadeout', AutoAdvance = 2, PanDuration = 0.5, ScaleDuration = 0.5 },
  { Name = 'three', BGScene = 'sea.png', Prev = 'two', Next = 'end', AutoAdvance = 1, PanDuration = -3 },
}
