-- Interface sprites: button states, check box states and panel backgrounds.
Sprites = {
  { Name = "button_off", ImageFile = "ui_img/button_off.png", SpriteC = 1 },
  { Name = "button_over", ImageFile = "ui_img/button_over.png", SpriteC = 1 },
  { Name = "button_click", ImageFile = "ui_img/button_click.png", SpriteC = 1 },
  { Name = "check_off", ImageFile = "ui_img/check_off.png", SpriteC = 1 },
  { Name = "check_on", ImageFile = "ui_img/check_on.png", SpriteC = 1 },
  { Name = "panel_bg", ImageFile = "ui_img/panel_bg.png", SpriteC = 1 },
  { Name = "sidebar_bg", ImageFile = "ui_img/sidebar_bg.png", SpriteC = 1 },
  -- The HUD: figure boxes, day and medal icons, the game speed button, the dial face, notices.
  { Name = "hud_box", ImageFile = "ui_img/hud_box.png", SpriteC = 1 },
  { Name = "icon_day", ImageFile = "ui_img/icon_day.png", SpriteC = 1 },
  { Name = "icon_daygoal_gold", ImageFile = "ui_img/icon_daygoal_gold.png", SpriteC = 1 },
  { Name = "icon_daygoal_silver", ImageFile = "ui_img/icon_daygoal_silver.png", SpriteC = 1 },
  { Name = "icon_daygoal_bronze", ImageFile = "ui_img/icon_daygoal_bronze.png", SpriteC = 1 },
  { Name = "btn_normal_up", ImageFile = "ui_img/btn_normal_up.png", SpriteC = 1 },
  { Name = "btn_normal_over", ImageFile = "ui_img/btn_normal_over.png", SpriteC = 1 },
  { Name = "btn_normal_down", ImageFile = "ui_img/btn_normal_down.png", SpriteC = 1 },
  { Name = "btn_fourtimes_up", ImageFile = "ui_img/btn_fourtimes_up.png", SpriteC = 1 },
  { Name = "btn_fourtimes_over", ImageFile = "ui_img/btn_fourtimes_over.png", SpriteC = 1 },
  { Name = "btn_fourtimes_down", ImageFile = "ui_img/btn_fourtimes_down.png", SpriteC = 1 },
  { Name = "dial_face", ImageFile = "ui_img/dial_face.png", SpriteC = 1 },
  { Name = "notice_bg", ImageFile = "ui_img/notice_bg.png", SpriteC = 1 },
  -- The help tip's corner arrows.
  { Name = "help_tl", ImageFile = "ui_img/help_tl.png", SpriteC = 1 },
  { Name = "help_bl", ImageFile = "ui_img/help_bl.png", SpriteC = 1 },
  { Name = "help_tr", ImageFile = "ui_img/help_tr.png", SpriteC = 1 },
  { Name = "help_br", ImageFile = "ui_img/help_br.png", SpriteC = 1 },
}
