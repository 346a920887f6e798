-- Interface sprites: button states, check box states and panel backgrounds.
Sprites = {
  { Name = "button_off", ImageFile = "ui_img/button_off.png", SpriteC = 1 },
  { Name = "button_over", ImageFile = "ui_img/button_over.png", SpriteC = 1 },
  { Name = "button_click", ImageFile = "ui_img/button_click.png", SpriteC = 1 },
  { Name = "check_off", ImageFile = "ui_img/check_off.png", SpriteC = 1 },
  { Name = "check_on", ImageFile = "ui_img/check_on.png", SpriteC = 1 },
  { Name = "panel_bg", ImageFile = "ui_img/panel_bg.png", SpriteC = 1 },
  { Name = "sidebar_bg", ImageFile = "ui_img/sidebar_bg.png", SpriteC = 1 },
  { Name = "btn_normal_up", ImageFile = "ui_img/btn_normal_up.png", SpriteC = 1 },
  { Name = "btn_normal_over", ImageFile = "ui_img/btn_normal_over.png", SpriteC = 1 },
  { Name = "btn_normal_down", ImageFile = "ui_img/btn_normal_down.png", SpriteC = 1 },
  { Name = "btn_fourtimes_up", ImageFile = "ui_img/btn_fourtimes_up.png", SpriteC = 1 },
  { Name = "btn_fourtimes_over", ImageFile = "ui_img/btn_fourtimes_over.png", SpriteC = 1 },
  { Name = "btn_fourtimes_down", ImageFile = "ui_img/btn_fourtimes_down.png", SpriteC = 1 },
}
