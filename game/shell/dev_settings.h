// The developer switches of "dev.lua": off unless a developer's copy of the file turns them on.
#pragma once

struct DevSettings {
  bool enableEditor = false;
};

// Reads "DEV_DATA" from "dev.lua" in a data-only state; a missing or failing file leaves
// every switch off, with a log line.
DevSettings LoadDevSettings();
