#include "hitjump/installed_editors.h"

#include <array>
#include <string_view>

namespace hitjump {

namespace {

struct Editor {
  const char* program;     // the file name under which its installer registers it
  const char* arguments;   // how it is told the line and the path
  const char* usual_path;  // where its installer puts it by default, for the hint
};

constexpr std::array<Editor, 4> editors = {{
    {"sakura.exe", "-Y=%d \"%s\"", "C:\\Program Files (x86)\\sakura\\sakura.exe"},
    {"Hidemaru.exe", "/j%d \"%s\"", "C:\\Program Files\\Hidemaru\\Hidemaru.exe"},
    {"notepad++.exe", "-n%d \"%s\"", "C:\\Program Files\\Notepad++\\notepad++.exe"},
    {"Code.exe", "-g \"%s:%d\"", "%LOCALAPPDATA%\\Programs\\Microsoft VS Code\\Code.exe"},
}};

// A path as template text: each '%' doubled.
os::NativeString as_template_text(os::NativeView path) {
  os::NativeString text;
  for (const os::NativeChar c : path) {
    if (c == os::NativeChar('%')) text += c;
    text += c;
  }
  return text;
}

}  // namespace

std::optional<os::NativeString> installed_editor_template() {
  if (!os::registered_programs) return std::nullopt;
  std::array<os::NativeString, editors.size()> names;
  for (std::size_t i = 0; i < editors.size(); ++i) names[i] = os::to_native(editors[i].program);
  const os::RegisteredProgram found = os::registered_program(names);
  if (found.name == names.size()) return std::nullopt;
  return os::to_native("\"") + as_template_text(found.path) + os::to_native("\" ") +
         os::to_native(editors[found.name].arguments);
}

std::string settings_hint(const SettingsPlaces& places) {
  // Made as native text, the place among it, and written out in the code page; the Japanese is
  // written here in UTF-8.
  const bool japanese = os::japanese_code_page();
  const os::NativeString& place = places[0];
  auto text = [](const char* utf8) { return os::from_utf8(utf8); };
  os::NativeString hint;
  if (japanese) {
    hint = text("hitjump: hitjump.ini がありません: ") + place +
           text("\nhitjump: サクラエディタ、秀丸エディタ、Notepad++、VS Code のどれも見つかりま"
                "せん (App Paths)。\nhitjump: ") +
           place +
           text(" の1行目に、起動するコマンドを書いてください。%s はファイルのパス、%d は行番号"
                "になります。例:\n");
  } else {
    hint = text("hitjump: no hitjump.ini in ") + place +
           text("\nhitjump: none of Sakura Editor, Hidemaru, Notepad++ and VS Code is installed "
                "(App Paths)\nhitjump: write the command to start on the first line of ") +
           place + text("; %s becomes the file's path, %d the line number. For example:\n");
  }
  for (const Editor& editor : editors)
    hint += text("  \"") + text(editor.usual_path) + text("\" ") + text(editor.arguments) +
            text("\n");
  return os::to_code_page(hint);
}

}  // namespace hitjump
