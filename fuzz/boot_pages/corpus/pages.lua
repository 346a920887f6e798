Pages = {
    { Image = "ui_img/logo.png", FadeIn = 0.25, StayTime = 0.5, FadeOut = 0.25, Sound = "ignored.wav" },
    { Video = "videos/clip.avi", FadeIn = 0.125, StayTime = 99, FadeOut = 0.125, Sound = "boom.wav" },
    { Image = "ui_img/splash.png", FadeIn = 0, StayTime = 0, FadeOut = 0, AllowSkip = false },
    { Image = "ui_img/missing.png" },
    { Video = "videos/missing.avi" },
    {}, 'x', 5, { StayTime = 1 },
}
