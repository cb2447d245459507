/*
 * Holds the texts of the error codes in a table searched from front to back, and builds the
 * message that every engine error is shown with. error4show and the reporter installed by
 * error4install both end in showError4, which formats through error4message and hands the text to
 * showInfo. Before that, error4show records negative codes in the settings object, and it shows
 * nothing while that object's errors-off switch is set. Table texts are UTF-8, while details are
 * decoded from GB2312 through text::decode.
 */
#include "data/formula/error4.h"

#include "data/system/messages.h"
#include "platform/dbf/code4.h"

#include "platform/text/gb2312.h"

#include <string>

namespace {

struct ErrorRow {
  int code;
  const char* text;
};

// Searched front to back; the row with code 0 ends the table.
constexpr ErrorRow errorTable[] = {
    // file operations
    {-20, "创建文件"},
    {-60, "打开文件"},
    {-70, "读取文件"},
    {-100, "查找文件位置"},
    {-120, "写入文件"},
    {-10, "关闭文件"},
    {-80, "移动文件"},
    {-50, "锁定文件"},
    {-110, "解锁文件"},
    {-30, "文件长度"},
    {-40, "设置文件长度"},
    {-90, "文件更名"},
    // data and index files
    {-200, "不是一个数据文件"},
    {-230, "记录长度太大"},
    {-210, "不能识别的字段名"},
    {-220, "不能识别的字段类型"},
    {-310, "不是一个正确的索引文件"},
    {-300, "没有输入标号"},
    {-340, "关键字错误"},
    {-330, "标号没有找到"},
    // expressions
    {-400, "缺逗号或括号"},
    {-410, "表达式不完整"},
    {-420, "数据文件名称没有找到"},
    {-422, "IIF() 必须使用相同长度的参数"},
    {-425, "SUBSTR() 函数和 STR() 函数必须使用常量参数"},
    {-430, "参数个数不对"},
    {-440, "表达式计算时溢出"},
    {-450, "缺右括号"},
    {-460, "子表达式类型出错"},
    {-470, "不能识别的函数"},
    {-480, "不能识别的操作符"},
    {-490, "不能识别的数值"},
    {-500, "未经定义的字符串"},
    // optimisation and relations
    {-610, "优化错误"},
    {-620, "优化转移失败"},
    {-630, "Optimization File Flushing Failure"},
    {-720, "关联错误"},
    {-710, "Matching Slave Record Not Located"},
    // reports
    {-810, "Report Error"},
    {-811, "Error Creating Style"},
    {-812, "Error Selecting Style"},
    {-813, "Error Finding Style"},
    {-814, "Error Creating Area"},
    {-815, "Error Creating Group"},
    {-816, "Error Setting Group Reset-Expression"},
    {-817, "Error Creating Total"},
    {-818, "Error Creating Object"},
    {-819, "Error In Windows Output"},
    {-820, "Error In Report Output"},
    {-821, "Error Saving Report"},
    {-822, "Error Retrieving Report"},
    {-823, "Error In Sending Report to Data File"},
    // general
    {-920, "内存不足"},
    {-910, "不正确的信息"},
    {-930, "不正确的参数"},
    {-940, "超出最大记录个数限制"},
    {-950, "不正确的结果"},
    // parts left out of this build of the table engine
    {-1020, "Function unsupported: this build of the table engine has no memo support"},
    {-1040, "Function unsupported: this build of the table engine has no write support"},
    {-1010, "Function unsupported: this build of the table engine has no index support"},
    {-1030, "Function unsupported: this build of the table engine cannot rename files"},
    {-1050, "Function unsupported: this build of the table engine has no Clipper indexes"},
    {-1060, "Function unsupported: this build of the table engine has no lock hook"},
    {-1070, "Function unsupported: this build of the table engine has no error hook"},
    {0, nullptr},
};

// The count includes the end row, so adding or removing a row must change it.
static_assert(sizeof(errorTable) / sizeof(errorTable[0]) == 65, "64 rows and the end row");

}  // namespace

const char* error4text(int code) {
  // Stops at the end row, which is never returned, so code 0 has no text.
  for (const ErrorRow* row = errorTable; row->code != 0; ++row)
    if (row->code == code) return row->text;
  return nullptr;
}

QString error4message(int code, const char* detail1, const char* detail2, const char* detail3) {
  std::string number = std::to_string(code);
  // A code longer than 6 characters, such as -1000000, shows as "******" so the column keeps its
  // width; -1020 becomes " -1020".
  if (number.size() > 6) number = "******";
  QString message = QStringLiteral("\r\n\r\nError Number") +
                    QString::fromLatin1(std::string(6 - number.size(), ' ') + number);
  if (const char* t = error4text(code)) message += QStringLiteral("\r\n") + QString::fromUtf8(t);
  // The list stops at the first null, so detail3 is ignored when detail2 is null.
  for (const char* detail : {detail1, detail2, detail3}) {
    if (!detail) break;
    message += QStringLiteral("\r\n") + text::decode(detail);
  }
  return message;
}

namespace {
void showError4(int code, const char* d1, const char* d2, const char* d3) {
  showInfo(error4message(code, d1, d2, d3));
}
}  // namespace

void error4install() {
  // The Code4 that the table engine passes is not used, so its errors are shown whatever that
  // object's switches hold.
  dbf::setErrorReporter([](Code4&, int code, const char* d1, const char* d2, const char* d3) {
    showError4(code, d1, d2, d3);
  });
}

int error4show(Code4* settings, int code, const char* detail1, const char* detail2, const char* detail3) {
  // With no settings object there is nothing to record or switch off, so the message is always
  // shown.
  if (!settings) {
    showError4(code, detail1, detail2, detail3);
    return code;
  }
  // Only negative codes are recorded; a positive one is shown but leaves errorCode as it was.
  // errOff hides the message, but the code is still recorded and returned.
  if (code < 0) settings->errorCode = code;
  if (!settings->errOff) showError4(code, detail1, detail2, detail3);
  return code;
}

int error4raise(Code4* settings, int code, const char* detail) { return error4show(settings, code, detail); }

int error4setCode(Code4* settings, int code) {
  // Without a settings object nothing is stored, and 0 is returned as the previous code.
  if (!settings) return 0;
  int previous = settings->errorCode;
  settings->errorCode = code;
  return previous;
}
