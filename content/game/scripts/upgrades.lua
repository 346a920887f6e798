-- The upgrade offer of the level screen: the HUD's Upgrades button opens the panel "upgrades", which
-- lists the upgrades of "info/upgrades_data.lua" with their costs. Buying one pays its gold, has the
-- island learn it and counts the spending in the statistics; a refused purchase tells the player why
-- and changes nothing. The island forgets what it learned when a level starts.

local PANEL = 'upgrades'
local ROWS = 6
local INK = { 0.15, 0.15, 0.15, 1 }
local GREYED = { 0.55, 0.55, 0.55, 1 }

-- The same definitions the island learns from, read into this state when first asked for.
local function Offers()
  if type(Upgrades) ~= 'table' then
    if not ReadDataFile('info/upgrades_data.lua') then print('The upgrade offer cannot read its table') end
    if type(Upgrades) ~= 'table' then Upgrades = {} end
  end
  return Upgrades
end

local function Find(name)
  if type(name) ~= 'string' then return nil end
  for _, offer in ipairs(Offers()) do
    if type(offer) == 'table' and type(offer.Name) == 'string' and string.lower(offer.Name) == string.lower(name) then
      return offer
    end
  end
  return nil
end

-- Whole gold, never below nothing: a table entry may hold anything.
local function Cost(offer)
  local cost = tonumber(offer.Cost) or 0
  if cost ~= cost or cost < 0 then return 0 end
  return math.floor(cost)
end

local function Gold()
  return GetResource and GetResource():GetResourceC('Gold') or 0
end

local function PlayerLevel()
  return GetGameLevel and GetGameLevel() or 0
end

local function IsLearned(offer)
  return GetUpgrades ~= nil and GetUpgrades():IsUpgradeAvailable(offer.Name)
end

local function Panel(load)
  local ui = GetUIMan and GetUIMan()
  if not ui then return nil end
  local panel = ui:GetPanel(PANEL)
  if not panel and load then
    panel = ui:AddPanel('ui/upgrades.ui')
    if panel then panel:SetIsVisible(false) end
  end
  return panel
end

local function Paint(widget, colour)
  widget:SetTextColor(colour[1], colour[2], colour[3], colour[4])
end

-- The rows as the player sees them now: learned ones, those above the player's level and those the
-- gold does not reach are greyed. The log gets the same, so that a run can be followed.
function RefreshUpgrades()
  local panel = Panel(false)
  if not panel then return end
  local offers, gold, level, seen = Offers(), Gold(), PlayerLevel(), {}
  for row = 1, ROWS do
    local offer = offers[row]
    if type(offer) ~= 'table' or type(offer.Name) ~= 'string' then offer = nil end
    local desc = panel:GetWidgetByName('upgrade_' .. row .. '_desc')
    local cost = panel:GetWidgetByName('upgrade_' .. row .. '_cost')
    local buy = panel:GetWidgetByName('upgrade_' .. row .. '_buy')
    if desc and cost and buy then
      desc:SetIsVisible(offer ~= nil)
      cost:SetIsVisible(offer ~= nil)
      buy:SetIsVisible(offer ~= nil)
      if offer then
        local price = Cost(offer)
        local learned = IsLearned(offer)
        local locked = level < (tonumber(offer.MinLevel) or 0)
        local state = learned and 'learned' or locked and 'locked' or gold < price and 'short' or 'open'
        desc:SetText(tostring(offer.Desc or ''))
        cost:SetText('$' .. price)
        buy:SetText(learned and 'UPGRADE_LEARNED' or locked and 'UPGRADE_LOCKED' or 'UPGRADE_BUY')
        local colour = state == 'open' and INK or GREYED
        Paint(desc, colour)
        Paint(cost, colour)
        seen[#seen + 1] = offer.Name .. ' ' .. price .. ' ' .. state
      end
    end
  end
  print('Upgrades offered with ' .. gold .. ' gold: ' .. table.concat(seen, ', '))
end

-- Listed over the game as a modal panel: the island waits while the player shops, and leaving the
-- level closes it with the others.
function ShowUpgrades()
  local panel = Panel(true)
  if not panel then return end
  RefreshUpgrades()
  if panel:GetIsVisible() then return end
  panel:SetIsVisible(true)
  GetUIMan():PushPanelToFront(panel)
  local game = GetGame and GetGame()
  if game then game:AddVisiblePanel(PANEL, 'HideUpgrades()', true) end
end

function HideUpgrades()
  local panel = Panel(false)
  if panel then panel:SetIsVisible(false) end
  local game = GetGame and GetGame()
  if game then game:RemoveVisiblePanel(PANEL) end
end

-- The HUD's Upgrades button.
function ToggleUpgrades()
  local panel = Panel(false)
  if panel and panel:GetIsVisible() then HideUpgrades() else ShowUpgrades() end
end

local function Refuse(name, key)
  print('Upgrade ' .. tostring(name) .. ' refused: ' .. key)
  if CreatePrompt then CreatePrompt(key, '') end
  return false
end

-- Buys the upgrade of that name: true when the island has learned it and the gold is paid.
function BuyUpgrade(name)
  local glade = GetGlade and GetGlade()
  if not glade then return false end
  local offer = Find(name)
  if not offer then return Refuse(name, 'UPGRADE_UNKNOWN') end
  if IsLearned(offer) then return Refuse(name, 'UPGRADE_ALREADY_LEARNED') end
  if PlayerLevel() < (tonumber(offer.MinLevel) or 0) then return Refuse(name, 'UPGRADE_NEEDS_LEVEL') end
  local price = Cost(offer)
  if Gold() < price then return Refuse(name, 'UPGRADE_CANT_AFFORD') end
  -- The island refuses an entry it cannot read (no type, no condition): nothing is paid then.
  if not glade:AddUpgrade(offer.Name) then return Refuse(name, 'UPGRADE_UNKNOWN') end
  GetResource():DecreaseResource('Gold', price)
  if GetStatistics then GetStatistics():UpgradePurchased(offer.Name, price) end
  print('Upgrade ' .. offer.Name .. ' bought for ' .. price .. ' gold')
  RefreshUpgrades()
  return true
end

-- A row's buy button.
function BuyUpgradeRow(row)
  local offer = Offers()[row]
  return BuyUpgrade(type(offer) == 'table' and offer.Name or '')
end
