// Every text the window and its message boxes show, defined once and used by both front ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvale::texts {

inline constexpr char16_t kWindowTitle[] = u"消費税率１０％コンバートツール";
inline constexpr char16_t kButtonCaption[] = u"実\u3000行";

// The label: five lines joined by CR LF, the third empty, no CR LF after the last.
inline constexpr char16_t kLabelText[] =
    u"Vanteo賃貸版の消費税率を１０％に変更します。\r\n"
    u"実行ボタンをクリックしてください。\r\n"
    u"\r\n"
    u"※変更されるのはVanteo内の設定用消費税です。\r\n"
    u"実データの変更作業はツールでは行いませんのでご注意ください。";

// Start-up error: no system folder, or no system file in it.
inline constexpr char16_t kStartupErrorPrompt[] =
    u"変更対象のVanteoシステムファイルが見つかりませんでした。\r\n"
    u"ツールが正しい場所に設置されていること、システムファイルが存在することを確認してください。";
inline constexpr char16_t kStartupCaption[] = u"消費税対応ツール起動";

// The change run.
inline constexpr char16_t kConfirmPrompt[] = u"変更を実施しますが、よろしいですか？";
inline constexpr char16_t kConfirmCaption[] = u"変更実行の確認";
inline constexpr char16_t kSuccessPrompt[] = u"変更が正常に終了しました";
inline constexpr char16_t kSuccessCaption[] = u"変更正常終了";
inline constexpr char16_t kErrorNumberLabel[] = u"エラー番号：";
inline constexpr char16_t kErrorDetailLabel[] = u"エラー詳細：";

// The prompt of the box that reports an error of the change run: kErrorNumberLabel and the number,
// CR LF, kErrorDetailLabel and the description.
std::u16string RunErrorPrompt(int32_t number, std::u16string_view description);

// The description of a write that the platform refused (error 75); the file's name follows (bare
// for a file of the system folder, the full path for a copy elsewhere).
inline constexpr char16_t kWriteRefusedDescription[] = u"システムファイルに書き込めませんでした：";
// kWriteRefusedDescription and `name`, then on a line of its own the system's reason for the
// refusal (its text of the error, "アクセスが拒否されました。"), when there is one.
std::u16string WriteRefusedDescription(std::u16string_view name, std::u16string_view reason);
// The description of a system file whose name the ANSI code page cannot hold (error 52).
inline constexpr char16_t kUnrepresentableNameDescription[] =
    u"ファイル名をシステムの文字コードで表せないため変更できません：";
// The same where the name of a folder of the file's path is what the code page cannot hold, and
// the folder has no short form that it can (error 52); the names of those folders follow.
inline constexpr char16_t kUnrepresentableFolderDescription[] =
    u"フォルダー名をシステムの文字コードで表せないため変更できません：";
// The description of a file whose volume lacks the room for its rewrite (error 61); the file's
// name follows.
inline constexpr char16_t kNoRoomDescription[] =
    u"ディスクの空き容量が足りないため変更できません：";

}  // namespace morvale::texts
