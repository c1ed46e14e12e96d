#include "runtime/runtime_error.h"

#include <string>

#include "runtime/utf.h"

namespace morvale {

namespace {

struct StandardText {
  int32_t number;
  const char16_t* text;
};

// The run time's standard descriptions, as the Japanese run time words them.
constexpr StandardText kStandardTexts[] = {
    {3, u"Return に対応する GoSub がありません。"},
    {5, u"プロシージャの呼び出し、または引数が不正です。"},
    {6, u"オーバーフローしました。"},
    {7, u"メモリが不足しています。"},
    {9, u"インデックスが有効範囲にありません。"},
    {11, u"0 で除算しました。"},
    {13, u"型が一致しません。"},
    {17, u"要求された操作は実行できません。"},
    {28, u"スタック領域が不足しています。"},
    {51, u"内部エラーです。"},
    {52, u"ファイル名または番号が不正です。"},
    {53, u"ファイルが見つかりません。"},
    {54, u"ファイル モードが不正です。"},
    {55, u"ファイルは既に開かれています。"},
    {57, u"デバイス I/O エラーです。"},
    {58, u"既に同名のファイルが存在しています。"},
    {61, u"ディスクの空き容量が不足しています。"},
    {62, u"ファイルにこれ以上データがありません。"},
    {67, u"ファイルが多すぎます。"},
    {68, u"デバイスが準備されていません。"},
    {70, u"書き込みできません。"},
    {71, u"ディスクが準備されていません。"},
    {74, u"ディスク名が異なります。"},
    {75, u"パス名が無効です。"},
    {76, u"パスが見つかりません。"},
    {91, u"オブジェクト変数または With ブロック変数が設定されていません。"},
    {94, u"Null の使い方が不正です。"},
};

}  // namespace

std::u16string StandardDescription(int32_t number) {
  for (const auto& entry : kStandardTexts) {
    if (entry.number == number) return entry.text;
  }
  return u"アプリケーション定義またはオブジェクト定義のエラーです。";
}

RuntimeError RuntimeErrorAbout(int32_t number, std::u16string_view path) {
  std::u16string description = StandardDescription(number);
  if (!path.empty()) {
    description += u"（";
    description += path;
    description += u"）";
  }
  return RuntimeError(number, std::move(description));
}

std::u16string NumberAndDescription(const RuntimeError& error) {
  return FromUtf8(std::to_string(error.number())) + u"\r\n" + error.description();
}

RuntimeError::RuntimeError(int32_t number) : RuntimeError(number, StandardDescription(number)) {}

RuntimeError::RuntimeError(int32_t number, std::u16string description)
    : std::runtime_error("run-time error " + std::to_string(number) + ": " + ToUtf8(description)),
      number_(number),
      description_(std::move(description)) {}

}  // namespace morvale
