#pragma once
// The package window "报表数据打包" in its three modes (the upward report,
// the base and the comprehensive direct-report stores): the choice list of
// the year's tables and periods with data ready to send, all of them or the
// marked ones packed into one package written to a path or onto diskettes,
// the list of what was packed shown, and on request the package uploaded to
// the operator's mailbox on the application server.
#include "exchange/buffer/mw_buffer.h"
#include "exchange/client/app_srv_client.h"
#include "exchange/pack/choice_list.h"

#include "platform/ui/busy_focus.h"
#include "platform/ui/close_path_dialog.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class Code4;
class Data4;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCBGrid;

namespace package {
using exchange::TAppSrvClient;
using exchange::TMWBuffer;

// Refreshes a period's direct-report store before it is packed: period
// directory, year directory, the installation's own unit code. The
// program's direct-report part supplies it; without one the stores are
// packed as they are.
using StoreRefresh = std::function<void(const std::string& periodDir, const std::string& yearDir,
                                        const std::string& unitCode)>;

class TDataPackForm : public ui::ClosePathDialog {
  Q_OBJECT

 public:
  TDataPackForm(TCBGrid* tableGrid, QWidget* owner = nullptr);
  ~TDataPackForm() override;

  int InitReportPack();
  int InitBaseDirectPack();
  int InitCompDirectPack();

  // Creates "TEMP\AA.DBF" anew and fills it; the open list, or null.
  Data4* BuildChoiceList();

  void PackReport();
  void PackBaseDirect();
  void PackCompDirect();
  int BuildBaseDirectTable(const std::string& periodDir, const std::string& yearDir, const std::string& unitCode);
  int BuildCompDirectTable(const std::string& periodDir, const std::string& yearDir, const std::string& unitCode);
  // 1 when the request was sent; 0 when the package file is missing (or the
  // request could not be sent: told).
  int UploadPackage(int mode);
  void LoadNetSettings();
  void SaveNetSettings();

  PackMode packMode = PackMode::report;
  int packedRows = 0;
  int closeAllowed = 1;
  StoreRefresh refreshBaseStore;
  StoreRefresh refreshCompStore;

  QGroupBox* LMDGroupBox1 = nullptr;  // "报表文件列表(Ins键选择)"
  QWidget* Panel1 = nullptr;
  QRadioButton* packAllItem = nullptr;     // "全部打包"
  QRadioButton* packChosenItem = nullptr;  // "所选打包"
  QLabel* pathLabel = nullptr;
  QLineEdit* inputPath = nullptr;
  QPushButton* PathButton = nullptr;
  QGroupBox* netGroup = nullptr;  // "远程上报"
  QLineEdit* IPAddrEdit = nullptr;
  QLineEdit* MailEdit = nullptr;
  QCheckBox* UseNetCheckBox = nullptr;
  QPushButton* PackButton = nullptr;
  QPushButton* CloseButton = nullptr;
  TCBGrid* choiceGrid = nullptr;
  TAppSrvClient* AppSrvClient1 = nullptr;
  TMWBuffer MWBuffer1;

 public slots:
  void PackButtonClick();
  void PathButtonClick();
  void UseNetCheckBoxClick();
  void CloseButtonClick();

 public:
  void AppSrvClient1RequestDone(TAppSrvClient& sender, int error);

 protected:
  // While an upload waits for its answer the window stays.
  bool canClose() override { return closeAllowed != 0; }

 private:
  int init(PackMode mode);
  void buildControls();
  void pack(PackMode mode);
  void resumeGrid();
  // Between an upload's request and its answer: closeAllowed 0, and the
  // controls that would build, send or close disabled; afterwards the focus
  // is back where it was (the server fields included).
  void setWaiting(bool waiting);

  TCBGrid* tableGrid_ = nullptr;
  Data4* choiceList_ = nullptr;
  std::unique_ptr<Code4> settings_;
  ui::BusyFocus busy_;
};

// The packed list (TEMP\TL.dbf) in "打包成功报表浏览"; its row count, 0 when it
// cannot be opened (nothing shown).
int ShowViewPackForm();

class TViewPackForm : public QDialog {
  Q_OBJECT
 public:
  TViewPackForm(Data4* list, QWidget* owner = nullptr);
  ~TViewPackForm() override;
  QWidget* Panel1 = nullptr;
  TCBGrid* grid = nullptr;
  QPushButton* OKButton = nullptr;
};

// The launchers: the window over the caller's table list, shown when its
// preparation succeeds; the table list goes back to its record afterwards.
void ShowReportPackForm(TCBGrid* tableGrid);
void ShowBaseDirectPackForm(TCBGrid* tableGrid, StoreRefresh refresh = {});
void ShowCompDirectPackForm(TCBGrid* tableGrid, StoreRefresh refresh = {});

}  // namespace package
