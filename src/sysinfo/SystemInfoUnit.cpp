/*
 * Gathers the texts that describe program, operating system and processor from compile-time
 * macros, the running system and the processor record. The program version has a single source,
 * GetFileVersionText, from which GetProgramVersion takes its shorter form. GetOsDescription feeds
 * the os-release text through OsReleaseValue and joins the result with the kernel's identity.
 */
#include "sysinfo/SystemInfoUnit.h"

#include <sstream>

#include "platform/OperatingSystem.h"

std::string GetCompilerName()
{
#if defined(__clang__)
  return "Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
         std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#else
#error "Name this compiler in GetCompilerName"
#endif
}

// Range checking off, overflow checking off, optimisation on.
std::string GetCompilerSettings() { return "R- Q- O+"; }

std::string GetFileVersionText(TFileVersion& Version)
{
  Version = {VEMRIX_VERSION_MAJOR, VEMRIX_VERSION_MINOR, VEMRIX_VERSION_PATCH, VEMRIX_VERSION_TWEAK};
  return std::to_string(Version.Major) + "." + std::to_string(Version.Minor) + "." + std::to_string(Version.Release) +
         "." + std::to_string(Version.Build);
}

std::string GetProgramVersion()
{
  TFileVersion Version;
  // Called for the numbers it stores in Version; the four-part text it returns is dropped.
  GetFileVersionText(Version);
  return std::to_string(Version.Major) + "." + std::to_string(Version.Minor) + "." + std::to_string(Version.Release);
}

std::string OsReleaseValue(std::istream& OsRelease, std::string_view Key)
{
  std::string Line;
  while (std::getline(OsRelease, Line)) {
    // The size test keeps Line[Key.size()] in range, and the '=' test stops a key from matching a
    // longer one: NAME does not match "NAME_X=1".
    if (Line.size() <= Key.size() || Line.compare(0, Key.size(), Key) != 0 || Line[Key.size()] != '=') continue;
    std::string_view Value = std::string_view(Line).substr(Key.size() + 1);
    const char Quote = Value.empty() ? 0 : Value.front();
    // Without a matching pair of quotes the value is returned as it stands. The size test keeps a
    // lone quote character from counting as both the opening and the closing one.
    if ((Quote != '"' && Quote != '\'') || Value.size() < 2 || Value.back() != Quote) return std::string(Value);
    Value = Value.substr(1, Value.size() - 2);
    if (Quote == '\'') return std::string(Value);
    // Inside double quotes a backslash escapes the characters the shell would treat specially.
    std::string Unescaped;
    for (size_t I = 0; I < Value.size(); ++I) {
      // Skips only the backslash, so \$5 becomes $5; before any other character, or at the end of
      // the value, the backslash is kept.
      if (Value[I] == '\\' && I + 1 < Value.size() &&
          std::string_view("\"\\$`").find(Value[I + 1]) != std::string_view::npos)
        ++I;
      Unescaped += Value[I];
    }
    return Unescaped;
  }
  return {};
}

std::string GetOsDescription()
{
  const TKernelIdentity Kernel = RunningKernel();
  std::istringstream OsRelease(ReadOsRelease());
  const std::string PrettyName = OsReleaseValue(OsRelease, "PRETTY_NAME");
  return PrettyName + " (Linux." + Kernel.Release + ") " + Kernel.Version;
}

std::string GetVendorFeatureText(const TProcessorInfo& Info)
{
  std::string Text(VendorNames[Info.Vendor]);
  const std::pair<TProcessorFeature, const char*> Listed[] = {
      {pfMMX, " MMX"}, {pfSSE, " SSE"}, {pfSSE2, " SSE2"}, {pfSSE3, " SSE3"}};
  for (const auto& [Feature, Name] : Listed)
    if (Info.Features.Contains(Feature)) Text += Name;
  return Text;
}
