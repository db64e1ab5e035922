// The executable's string table: the nine messages of the devices and of the display-mode
// check, kept here in UTF-8 and turned into Shift-JIS once, on first use.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/text_encoding.h"
#include "platform/win_resource.h"

namespace {

const std::array<std::string, 10>& StringTable() {
    static const std::array<std::string, 10> table = [] {
        const char* utf8[10] = {
            "",
            "Direct3D8インターフェースの取得に失敗しました",
            "このソフトは24bitModeでは動作しません。\n設定を変更して、再度実行してください",
            "デバイスの生成に失敗しました",
            "DirectSoundオブジェクトの生成に失敗しました",
            "DirectSound強調レベルの設定に失敗しました",
            "DirectSoundPrimaryBufferの生成に失敗しました。",
            "サウンドの出力フォーマットの設定が出来ません。",
            "現在の画面モードではこのソフトは動作しません。設定を変更して再度起動してください",
            "DirectInput8オブジェクトの生成に失敗しました。",
        };
        std::array<std::string, 10> sjis;
        for (size_t i = 0; i < sjis.size(); ++i) platform::Utf8ToCp932(utf8[i], &sjis[i]);
        return sjis;
    }();
    return table;
}

}  // namespace

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const std::string& text = id < StringTable().size() ? StringTable()[id] : StringTable()[0];
    size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}
