/*
 * Hosts a loaded control in a main window made of a caption with the module path, a site that the
 * control's window is parented into, and an event log. When the control gives class info and
 * connection points, the constructor connects a logging sink to its default source interface;
 * without them the window works with an empty log. The destructor works in reverse order: detach
 * the sink from the log, unadvise it, release it, take the control window off the site, then
 * release the control and its module. property and setProperty look up the DISPID by name on every
 * call.
 */
#include "analysis/host/host_window.h"

#include "platform/com/class_info.h"
#include "platform/com/connection_point.h"
#include "platform/com/embedded_control.h"

#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

namespace host {

using namespace com;

namespace {

// The host's event sink: every event the control raises becomes a line of
// the event log, by its name in the control's type description.
class EventSink final : public RefCounted<IDispatch> {
 public:
  // The event interface's IID is kept so QueryInterface answers for it as well as for IDispatch.
  EventSink(IID iid, QListWidget* log) : log_(log), iid_(iid) {}
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Any other interface gets a null out pointer and E_NOINTERFACE.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != iid_) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  // With no type info offered, events arrive only as DISPIDs through Invoke; GetTypeInfo and
  // GetIDsOfNames are not implemented.
  HRESULT GetTypeInfoCount(std::uint32_t* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, LCID, const InterfaceDesc**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const std::vector<BSTR>&, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, const IID&, LCID, std::uint16_t, DispParams&, Variant*, ExcepInfo*,
                 std::uint32_t*) override {
    // Maps known DISPIDs to names for the log; an id not listed is logged as its number, so DISPID
    // 9 becomes "hh:mm:ss 9".
    static const std::pair<DISPID, const char*> names[] = {{1, "OnActivate"}, {2, "OnClick"},     {3, "OnCreate"},
                                                           {4, "OnDblClick"}, {5, "OnDestroy"},   {6, "OnDeactivate"},
                                                           {15, "OnPaint"}};
    if (id == 15) return S_OK;  // paints are too many to list
    QString name = QString::number(id);
    for (const auto& [d, n] : names)
      if (d == id) name = QString::fromLatin1(n);
    // The destructor nulls log_ before unadvising, so an event that arrives during teardown is
    // dropped instead of going into a deleted list.
    if (log_) {
      log_->addItem(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss ")) + name);
      log_->scrollToBottom();
    }
    return S_OK;
  }
  // Public so the window's destructor can clear it.
  QListWidget* log_;

 private:
  // Private, so the sink cannot be deleted directly or put on the stack; it goes when its
  // reference count does.
  ~EventSink() = default;
  IID iid_;
};

}  // namespace

HostWindow::HostWindow(std::unique_ptr<LoadedControl> control, QWidget* parent)
    : QMainWindow(parent), control_(std::move(control)) {
  setWindowTitle(QString::fromUtf8("Quelvora 宿主程序"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* captionRow = new QLabel(QString::fromUtf8("控件: %1").arg(QString::fromStdString(control_->modulePath)), central);
  layout->addWidget(captionRow);
  site_ = new QWidget(central);
  site_->setObjectName(QStringLiteral("ControlSite"));
  auto* siteLayout = new QVBoxLayout(site_);
  siteLayout->setContentsMargins(0, 0, 0, 0);
  log_ = new QListWidget(central);
  log_->setMaximumHeight(120);
  // Tab stays within the control; the log takes the focus only when clicked,
  // so the window starts with the focus in the control's first edit.
  log_->setFocusPolicy(Qt::ClickFocus);
  // A stretch factor of 1 gives the site all the spare height.
  layout->addWidget(site_, 1);
  layout->addWidget(new QLabel(QString::fromUtf8("控件事件"), central));
  layout->addWidget(log_);
  setCentralWidget(central);

  // The event interface is the class's default source, as the control
  // reports it; the log sink connects to that connection point.
  ComPtr<IProvideClassInfo2> classInfo;
  ComPtr<IConnectionPointContainer> cpc;
  // The checks run left to right and stop at the first failure; then no sink is made and sink_
  // stays null.
  if (SUCCEEDED(control_->control.as(IID_IProvideClassInfo2, classInfo)) &&
      SUCCEEDED(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &eventsIid_)) &&
      SUCCEEDED(control_->control.as(IID_IConnectionPointContainer, cpc))) {
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(cpc->FindConnectionPoint(eventsIid_, point.put()))) {
      // The sink's one reference is kept in sink_ when Advise succeeds and released in the
      // destructor; when Advise fails it is released at once.
      auto* sink = new EventSink(eventsIid_, log_);
      sink->AddRef();
      if (SUCCEEDED(point->Advise(sink, &cookie_))) sink_ = sink;
      else sink->Release();
    }
  }
  ComPtr<IEmbeddedControl> embedded;
  // A control without embedding support shows no window, and controlWindow_ stays null.
  if (SUCCEEDED(control_->control.as(IID_IEmbeddedControl, embedded))) {
    embedded->SetParentWindow(site_);
    void* w = nullptr;
    embedded->GetWindow(&w);
    controlWindow_ = static_cast<QWidget*>(w);
    if (controlWindow_) siteLayout->addWidget(controlWindow_);
  }
  resize(900, 640);
}

HostWindow::~HostWindow() {
  if (sink_) {
    // sink_ is kept as an IUnknown, so it is cast back through IDispatch to reach the sink's log
    // pointer.
    static_cast<EventSink*>(static_cast<IDispatch*>(sink_))->log_ = nullptr;
    ComPtr<IConnectionPointContainer> cpc;
    ComPtr<IConnectionPoint> point;
    // The connection point is looked up again here because only the cookie was kept.
    if (SUCCEEDED(control_->control.as(IID_IConnectionPointContainer, cpc)) &&
        SUCCEEDED(cpc->FindConnectionPoint(eventsIid_, point.put())))
      point->Unadvise(cookie_);
    sink_->Release();
  }
  // The control's window leaves the site before the site goes; the control
  // deletes it when the last reference goes.
  if (controlWindow_) controlWindow_->setParent(nullptr);
  // The control and then its module are released here, before the base class deletes the window's
  // child widgets.
  control_.reset();
}

QString HostWindow::property(const char* name) const {
  std::vector<BSTR> names{QString::fromLatin1(name).toStdU16String()};
  DISPID id = 0;
  // A failed lookup gives an empty text, the same as a failed get or an unconvertible value.
  if (FAILED(control_->control->GetIDsOfNames(IID_NULL, names, LOCALE_USER_DEFAULT, &id))) return {};
  Variant v;
  if (FAILED(getProperty(*control_->control.get(), id, v))) return {};
  BSTR s;
  // A string is tried first, then a 32-bit integer, so an integer 42 reads as "42"; any other type
  // gives an empty text.
  if (v.toString(s)) return QString::fromStdU16String(s);
  std::int32_t n = 0;
  return v.toI4(n) ? QString::number(n) : QString();
}

bool HostWindow::setProperty(const char* name, const QString& value) {
  std::vector<BSTR> names{QString::fromLatin1(name).toStdU16String()};
  DISPID id = 0;
  if (FAILED(control_->control->GetIDsOfNames(IID_NULL, names, LOCALE_USER_DEFAULT, &id))) return false;
  // Only exactly S_OK counts as success; other success codes return false.
  return putProperty(*control_->control.get(), id, Variant::fromString(value.toStdU16String())) == S_OK;
}

}  // namespace host
