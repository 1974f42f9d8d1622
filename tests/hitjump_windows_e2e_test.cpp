// hitjump.exe run under Wine without a hitjump.ini: the editor that App Paths names in the
// prefix's registry is started with its own line syntax; with none, status 4 and the lines
// that say what to write, in the code page. And environment names in hitjump.ini's template.
// Each editor is a stand-in, the recorder copied under the editor's file name, which writes
// its arguments, each in brackets, to record.out beside itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using support::text;

const char* const editor_names[] = {"sakura.exe", "Hidemaru.exe", "notepad++.exe", "Code.exe"};

// Line 4 holds the first ERROR.
const std::string app_log =
    "2026-12-01 09:02:31 INFO  start\n"
    "2026-12-01 09:02:35 WARN  slow\n"
    "2026-12-01 09:02:38 INFO  retry\n"
    "2026-12-01 09:02:40 ERROR timeout\n"
    "2026-12-01 09:02:44 ERROR refused\n";

// A path of this system as the Windows programs name it: Wine's drive Z: is the root folder.
std::string windows_path(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

enum class Register { user, machine, machine_32 };

struct Registration {
  Register where;
  const char* name;    // the program's file name, as its key is named
  std::string value;   // its default value
  bool expand = false;  // REG_EXPAND_SZ rather than REG_SZ
};

std::string key_of(Register where, const std::string& name) {
  const std::string app_paths = "\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name;
  switch (where) {
    case Register::user:
      return "HKEY_CURRENT_USER\\Software" + app_paths;
    case Register::machine:
      return "HKEY_LOCAL_MACHINE\\Software" + app_paths;
    case Register::machine_32:
      break;
  }
  return "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node" + app_paths;
}

// ASCII text as the UTF-16LE bytes of a .reg file.
std::string utf16_of_ascii(const std::string& ascii) {
  return support::utf16(std::u16string(ascii.begin(), ascii.end()));
}

// A .reg file, as regedit writes it: the keys of the four editors taken out of every register,
// then the registrations put in.
std::string reg_file(const std::vector<Registration>& registrations) {
  std::string reg = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (const Register where : {Register::user, Register::machine, Register::machine_32})
    for (const char* name : editor_names) reg += "[-" + key_of(where, name) + "]\r\n";
  for (const Registration& r : registrations) {
    reg += "\r\n[" + key_of(r.where, r.name) + "]\r\n@=";
    if (r.expand) {
      // hex(2): the value's UTF-16LE units and a terminating zero, byte by byte.
      reg += "hex(2):";
      const std::string units = utf16_of_ascii(r.value) + std::string(2, '\0');
      for (std::size_t i = 0; i < units.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(units[i]));
        reg += (i ? "," : "") + std::string(byte);
      }
    } else {
      reg += '"';
      for (const char c : r.value) reg += c == '\\' || c == '"' ? std::string{'\\', c} : std::string{c};
      reg += '"';
    }
    reg += "\r\n";
  }
  return "\xFF\xFE" + utf16_of_ascii(reg);
}

// Imports the registrations into the suite's prefix with Wine's reg.exe.
void register_editors(const std::string& name, const std::vector<Registration>& registrations) {
  const std::string file = support::fixture(name + ".reg", reg_file(registrations));
  const auto r = support::run("reg", {"import", windows_path(file)});
  ASSERT_EQ(r.status, 0) << name << ": " << r.out << r.err;
}

// The registrations of a case, taken out of the prefix again however the case ends.
struct Registered {
  std::string name;
  Registered(const std::string& case_name, const std::vector<Registration>& registrations)
      : name(case_name) {
    register_editors(name, registrations);
  }
  ~Registered() { register_editors(name + "-taken-out", {}); }
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;
};

// A folder with a copy of hitjump.exe, no hitjump.ini, examples\app.log, and the stand-ins of
// the four editors in editors\.
struct Folder {
  std::string dir;
  std::string program;
  std::string editors;  // the stand-ins' folder, as Windows names it
  std::string record() const { return support::wait_for_file(dir + "/editors/record.out"); }
};

Folder folder_for(const std::string& name) {
  Folder f;
  f.dir = support::temp_dir() + "/" + name;
  fs::create_directories(f.dir + "/editors");
  fs::create_directories(f.dir + "/examples");
  const fs::path built = support::hitjump_path();
  f.program = f.dir + "/hitjump.exe";
  fs::copy_file(built, f.program);
  for (const char* editor : editor_names)
    fs::copy_file(built.parent_path() / "recorder.exe", f.dir + "/editors/" + editor);
  support::fixture(name + "/examples/app.log", app_log);
  f.editors = windows_path(f.dir + "/editors");
  return f;
}

TEST(HitjumpWithoutSettings, StartsTheFirstEditorThatAppPathsNames) {
  if (!support::windows_build()) GTEST_SKIP() << "App Paths is Windows' register";
  struct Case {
    const char* name;
    std::vector<Registration> registered;  // with E for the stand-ins' folder
    const char* started;                   // the stand-in that runs
    std::string arguments;                 // after its path in the echo
    std::string record;
  };
  const std::string path = "examples\\app.log";
  const std::vector<Case> cases = {
      {"sakura-of-the-user", {{Register::user, "sakura.exe", "E\\sakura.exe"}}, "sakura.exe",
       "-Y=4 \"" + path + "\"", "[-Y=4][" + path + "]"},
      {"hidemaru-of-the-machine", {{Register::machine, "Hidemaru.exe", "E\\Hidemaru.exe"}},
       "Hidemaru.exe", "/j4 \"" + path + "\"", "[/j4][" + path + "]"},
      // A 32-bit program's key, its value in quotes, with a name to expand.
      {"notepad++-of-32-bit-programs",
       {{Register::machine_32, "notepad++.exe", "\"%HJ_EDITORS%\\notepad++.exe\"", true}},
       "notepad++.exe", "-n4 \"" + path + "\"", "[-n4][" + path + "]"},
      {"code", {{Register::user, "Code.exe", "E\\Code.exe"}}, "Code.exe",
       "-g \"" + path + ":4\"", "[-g][" + path + ":4]"},
      // The user's register first, then the machine's; in each the editors in their order.
      {"the-users-code-before-the-machines-sakura",
       {{Register::machine, "sakura.exe", "E\\sakura.exe"},
        {Register::user, "Code.exe", "E\\Code.exe"}},
       "Code.exe", "-g \"" + path + ":4\"", "[-g][" + path + ":4]"},
      {"hidemaru-before-code",
       {{Register::user, "Code.exe", "E\\Code.exe"},
        {Register::user, "Hidemaru.exe", "E\\Hidemaru.exe"}},
       "Hidemaru.exe", "/j4 \"" + path + "\"", "[/j4][" + path + "]"},
      // A key left behind by an editor since removed is passed over.
      {"a-removed-editor-is-passed-over",
       {{Register::user, "sakura.exe", "E\\removed\\sakura.exe"},
        {Register::machine_32, "Code.exe", "E\\Code.exe"}},
       "Code.exe", "-g \"" + path + ":4\"", "[-g][" + path + ":4]"},
  };
  for (const Case& c : cases) {
    const Folder f = folder_for(std::string("app-paths-") + c.name);
    std::vector<Registration> registered = c.registered;
    for (Registration& r : registered)
      if (r.value.starts_with("E\\")) r.value = f.editors + r.value.substr(1);
    const Registered in_registry(std::string("app-paths-") + c.name, registered);
    const auto r = support::run(
        f.program, {path + "#ERROR"},
        {.env = {"HJ_EDITORS=" + f.editors}, .cwd = f.dir});
    EXPECT_EQ(r.out, text("\"" + f.editors + "\\" + c.started + "\" " + c.arguments + "\n"))
        << c.name;
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(f.record(), c.record) << c.name;
  }
}

TEST(HitjumpWithoutSettings, AHitjumpIniIsTakenBeforeAnyEditor) {
  if (!support::windows_build()) GTEST_SKIP() << "App Paths is Windows' register";
  const Folder f = folder_for("app-paths-and-settings");
  support::fixture("app-paths-and-settings/hitjump.ini",
                   "\"" + f.editors + "\\Code.exe\" from-settings %d");
  const Registered in_registry("app-paths-and-settings",
                               {{Register::user, "sakura.exe", f.editors + "\\sakura.exe"}});
  const auto r = support::run(f.program, {"examples\\app.log#ERROR"}, {.cwd = f.dir});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(f.record(), "[from-settings][4]");
}

TEST(HitjumpWithoutSettings, NoEditorEndsWithStatus4AndLinesOnWhatToWrite) {
  if (!support::windows_build()) GTEST_SKIP() << "App Paths is Windows' register";
  const Folder f = folder_for("no-editor");
  const Registered in_registry("no-editor", {});
  const std::string place = windows_path(f.dir) + "\\hitjump.ini";
  const std::string templates =
      "  \"C:\\Program Files (x86)\\sakura\\sakura.exe\" -Y=%d \"%s\"\n"
      "  \"C:\\Program Files\\Hidemaru\\Hidemaru.exe\" /j%d \"%s\"\n"
      "  \"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%d \"%s\"\n"
      "  \"%LOCALAPPDATA%\\Programs\\Microsoft VS Code\\Code.exe\" -g \"%s:%d\"\n";
  const struct {
    const char* locale;  // Wine's code page: 932 under ja_JP, 1252 under en_US
    std::string hint;
  } cases[] = {
      {"ja_JP.UTF-8",
       support::converted(
           "hitjump: hitjump.ini がありません: " + place +
               "\nhitjump: サクラエディタ、秀丸エディタ、Notepad++、VS Code のどれも見つかりま"
               "せん (App Paths)。\nhitjump: " +
               place +
               " の1行目に、起動するコマンドを書いてください。%s はファイルのパス、%d は行番"
               "号になります。例:\n" + templates,
           "CP932")},
      {"en_US.UTF-8",
       "hitjump: no hitjump.ini in " + place +
           "\nhitjump: none of Sakura Editor, Hidemaru, Notepad++ and VS Code is installed "
           "(App Paths)\nhitjump: write the command to start on the first line of " +
           place + "; %s becomes the file's path, %d the line number. For example:\n" +
           templates},
  };
  for (const auto& c : cases) {
    const auto r = support::run(f.program, {"examples\\app.log#ERROR"},
                                {.env = {std::string("LC_ALL=") + c.locale}, .cwd = f.dir});
    EXPECT_EQ(r.out, text("not found hitjump.ini\n")) << c.locale;
    EXPECT_EQ(r.err, text(c.hint)) << c.locale;
    EXPECT_EQ(r.status, 4) << c.locale;
  }
  EXPECT_FALSE(fs::exists(f.dir + "/editors/record.out"));
}

// %NAME% in the template is the environment variable's value where it is set: the folder of
// an editor installed for one user (%LOCALAPPDATA%), or any other; the path is filled in as
// it stands, whatever it holds.
TEST(HitjumpSettings, EnvironmentNamesInTheTemplateAreExpanded) {
  if (!support::windows_build()) GTEST_SKIP() << "%NAME% is expanded in Windows templates";
  const Folder f = folder_for("environment-names");
  // The value that Wine gives its programs, which no test environment changes.
  const auto shell = support::run("cmd", {"/c", "echo %LOCALAPPDATA%"});
  ASSERT_EQ(shell.status, 0);
  std::string local_app_data = shell.out.substr(0, shell.out.find_first_of("\r\n"));
  ASSERT_TRUE(local_app_data.find('%') == std::string::npos &&
              local_app_data.find(":\\") == 1)
      << local_app_data;
  const std::string log = support::fixture("environment-names/%LOCALAPPDATA% 100%.log", app_log);
  support::fixture("environment-names/hitjump.ini",
                   "\"%HJ_EDITORS%\\Code.exe\" \"%LOCALAPPDATA%\" %HJ_UNSET% 50%% %d \"%s\"\r\n");
  const auto r = support::run(f.program, {log + "#ERROR"},
                              {.env = {"HJ_EDITORS=" + f.editors}, .cwd = f.dir});
  EXPECT_EQ(r.out, text("\"" + f.editors + "\\Code.exe\" \"" + local_app_data +
                        "\" %HJ_UNSET% 50% 4 \"" + log + "\"\r\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(f.record(), "[" + local_app_data + "][%HJ_UNSET%][50%][4][" + log + "]");
}

}  // namespace
