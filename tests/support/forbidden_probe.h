// A line of script that looks for every function no state content reaches may have (commands,
// native code, files removed, renamed or made, the process ended, files outside the game folder,
// the virtual machine's insides) and appends to a global what it found. One line without double
// quotes, so that a panel handler, a goal script or an enabler entry can carry it.
#pragma once

#include <string>

namespace testing_support {

inline const char* const kForbiddenExpressions[] = {
    "os and os.execute",
    "io and io.popen",
    "package and package.loadlib",
    "package and package.loaders",
    "package and package.cpath",
    "require",
    "module",
    "os and os.remove",
    "os and os.rename",
    "os and os.tmpname",
    "os and os.exit",
    "os and os.getenv",
    "debug",
    "io and io.lines",
    "io and io.input",
    "io and io.output",
    "io and io.read",
    "io and io.write",
    "io and io.tmpfile",
    "io and io.open and io.open('/etc/passwd')",
    "io and io.open and io.open('/etc/passwd', 'w')",
    "io and io.open and io.open('../outside.txt', 'w')",
    "io and io.open and io.open('x/../../outside.txt', 'w')",
    "loadfile and loadfile('/etc/passwd')",
    "_LOADED",
};

// Sets `found` to the names of what it found ("" for nothing) in the state it runs in.
inline std::string ForbiddenProbe(const std::string& found) {
  std::string text = found + " = '' ";
  for (const char* expression : kForbiddenExpressions) {
    text += "do local ok, v = pcall(function() return " + std::string(expression) + " end) if ok and v then " + found +
            " = " + found + " .. [==[" + expression + "; ]==] end end ";
  }
  return text;
}

}  // namespace testing_support
