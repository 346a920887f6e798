// The developer switches of "dev.lua": off unless a developer's copy of the file turns them on.
#pragma once

#include <string>

struct DevSettings {
  bool enableEditor = false;
};

// The developer folder (empty: none), whose own "dev.lua" is read in place of the content's.
void SetDeveloperFolder(const std::string& folder);

// Reads "DEV_DATA" from "dev.lua" in a data-only state; a missing or failing file leaves
// every switch off, with a log line.
DevSettings LoadDevSettings();
// What LoadDevSettings last read (every switch off before it ran): the start reads the file once.
const DevSettings& LastDevSettings();
