#pragma once
// Helpers shared by the snapshot tests.

#include <string>
#include <vector>

#include "snapshot/dosq.h"

// The lines that the snapshot's last fill left, as plain strings.
inline std::vector<std::string> linesOf(const SysStateSnapshot& s) {
  std::vector<std::string> out;
  for (const IString& line : s.lines()) out.push_back(line.str());
  return out;
}

struct TokenText {
  std::string name;
  ULONG pid;
  ULONG ppid;
  friend bool operator==(const TokenText&, const TokenText&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const TokenText& t) {
  return out << "{" << t.name << "," << t.pid << "," << t.ppid << "}";
}

// The process list in its order.
inline std::vector<TokenText> tokensOf(const SysStateSnapshot& s) {
  std::vector<TokenText> out;
  for (const ProcTok& t : s.procs()) out.push_back({t.name().str(), t.pid(), t.ppid()});
  return out;
}
