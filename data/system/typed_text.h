#pragma once
// Texts the operator types, on their way into a file or a request.
//
// What is typed is stored and sent as GB2312, as every text of the system
// is. A character GB2312 lacks (镕, 喆, €) is refused: the default beep, a
// message naming the character, and the caller stores and sends nothing.
// Such a text is never emptied, cut or stored in part in place of the one
// typed.
//
// A box the program fills from stored bytes (a field of a file, the trailer
// of a package) keeps those bytes beside the text it shows and gives them
// back whole while it still shows that text: a text written on a GBK code
// page by an older installation goes back as the bytes it was, unless the
// operator changed it. Changed around them, the characters that came from
// the stored text keep their bytes (text::encodeKeeping); only the
// characters the operator put in are GB2312.
//
// Such a box refuses a character it could not store as it is typed (a key,
// an input-method commit, a paste, a drop): the change is undone at once,
// the beep and typedText's message naming the character follow, and the
// box keeps its text without it. A stored character put back (cut and
// pasted in its place, an undo) is one of the stored text's again. A text
// the program itself puts in the box (setText) is not judged as typed; it is
// judged where it is taken (boxText).
#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QLineEdit;

// The typed text in GB2312, for a file; nullopt after the beep and
// "字符“%1”不能保存，请改用其他字符!" naming the first character GB2312 lacks.
std::optional<std::string> typedText(const QString& typed);
// The same for a request to the server: "字符“%1”不能使用!".
std::optional<std::string> typedRequestText(const QString& typed);
// The same for a password (a box that shows stars): the refusal,
// "口令中有不能使用的字符!", names no character of what was typed, which
// nobody watching the screen is to read.
std::optional<std::string> typedPassword(const QString& typed);

// Shows stored bytes in the box, decoded, and keeps them beside the text
// shown. With `shown` the box shows only that part of them (a field's text
// without its padding) and still gives back the whole of `stored`. The box
// then refuses as typed what it could not store (refuseAsTyped).
void showStored(QLineEdit* box, std::string_view stored);
void showStored(QLineEdit* box, std::string_view stored, std::string_view shown);
// True while the box shows what showStored last put into it.
bool showsStored(const QLineEdit* box);
// The bytes the box stands for: those showStored kept while the box still
// shows them, else its text with the stored characters' bytes kept
// (boxText(box, text)).
std::optional<std::string> boxText(const QLineEdit* box);
// The bytes for `text`, made from the box's (its text trimmed): the
// characters that came from what showStored showed keep their bytes, the
// others are GB2312; nullopt after typedText's beep and message naming the
// first character neither gives.
std::optional<std::string> boxText(const QLineEdit* box, const QString& text);
// The same without telling the operator anything; badChar, when given,
// receives the first character refused.
std::optional<std::string> keptBytes(const QLineEdit* box, const QString& text, QString* badChar = nullptr);

// What a box's text is for, which tells the message a refused character gets.
enum class TypedFor {
  File,     // stored: typedText's message
  Request,  // sent to the server: typedRequestText's message
  Password, // a password sent to the server: typedPassword's message, naming no character
};
// Makes the box refuse, as it is typed, a character GB2312 lacks that is not
// one of the characters showStored put in it, with the beep and the message
// naming it; the box keeps its text without it. For a box the program fills
// with setText, or a box typed into before showStored fills it.
void refuseAsTyped(QLineEdit* box, TypedFor use = TypedFor::File);
