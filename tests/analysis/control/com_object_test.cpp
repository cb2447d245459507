// The control as a container sees it: registration, the exports, the
// properties through IDispatch with the property-notify negotiation, and
// the event sinks.
#include "analysis/control/control_module.h"
#include "analysis/control/quelvora_form_x_impl.h"
#include "platform/com/class_info.h"
#include "platform/com/error_info.h"
#include "platform/com/font_disp.h"
#include "platform/com/registry_store.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {

using namespace com;
using namespace quelvora;

// Reads the whole file through its stream buffer, so registration tests can compare the store's
// full text, section order included.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

BSTR errorDescription() {
  ComPtr<IErrorInfo> info;
  BSTR d;
  if (GetErrorInfo(0, info.put()) == S_OK) info->GetDescription(&d);
  return d;
}

// UpdateRegistry writes an INI-style store at the given path: one bracketed section per key, "@="
// for its default value and name=value for named values. Unregistering removes the class and
// ProgID keys but keeps the type library keys.
TEST(Registration, WritesTheFifteenStepsAndUnregistersTheClassKeysOnly) {
  QTemporaryDir dir;
  const std::string store = dir.path().toStdString() + "/ClassesRoot.ini";
  ASSERT_EQ(TQuelvoraFormXImpl::UpdateRegistry(true, store, "/opt/q/libquelvora.so"), S_OK);
  const std::string clsid = "{7D3A1003-51A7-4C3E-8F0D-62B41E97C05A}";
  const std::string libid = "{7D3A1000-51A7-4C3E-8F0D-62B41E97C05A}";
  // The class key's section header is left open so that each subkey can append its own tail, as in
  // c + "\\InprocServer32]".
  const std::string c = "[CLSID\\" + clsid;
  // The type library and interface sections, which the store holds between the class's Typelib and
  // MiscStatus sections.
  const std::string typeLib = "[TypeLib]\n[TypeLib\\" + libid + "]\n[TypeLib\\" + libid +
                              "\\1.0]\n@=QuelvoraFormProj Library\n[TypeLib\\" + libid + "\\1.0\\FLAGS]\n@=2\n[TypeLib\\" +
                              libid + "\\1.0\\409]\n[TypeLib\\" + libid + "\\1.0\\409\\win32]\n@=/opt/q/libquelvora.so\n[TypeLib\\" +
                              libid + "\\1.0\\HELPDIR]\n@=\n[Interface]\n" +
                              "[Interface\\{7D3A1001-51A7-4C3E-8F0D-62B41E97C05A}]\n@=IQuelvoraFormX\n"
                              "[Interface\\{7D3A1001-51A7-4C3E-8F0D-62B41E97C05A}\\TypeLib]\n@=" + libid + "\nVersion=1.0\n"
                              "[Interface\\{7D3A1002-51A7-4C3E-8F0D-62B41E97C05A}]\n@=IQuelvoraFormXEvents\n"
                              "[Interface\\{7D3A1002-51A7-4C3E-8F0D-62B41E97C05A}\\TypeLib]\n@=" + libid + "\nVersion=1.0\n";
  // The whole file is compared, so any change in the order of the registration steps fails here
  // even when every value is right.
  EXPECT_EQ(fileText(store), "[CLSID]\n" + c + "]\n@=QuelvoraFormX Control\n" + c +
                                 "\\InprocServer32]\n@=/opt/q/libquelvora.so\nThreadingModel=Apartment\n"
                                 "[QuelvoraFormProj.QuelvoraFormX]\n@=QuelvoraFormX Control\n"
                                 "[QuelvoraFormProj.QuelvoraFormX\\CLSID]\n@=" + clsid + "\n" +
                                 c + "\\ProgID]\n@=QuelvoraFormProj.QuelvoraFormX\n" + c + "\\Version]\n@=1.0\n" + c +
                                 "\\Typelib]\n@=" + libid + "\n" + typeLib + c + "\\MiscStatus]\n@=0\n" + c +
                                 "\\MiscStatus\\1]\n@=131473\n" + c + "\\ToolboxBitmap32]\n@=/opt/q/libquelvora.so,1\n" + c +
                                 "\\Control]\n@=\n" + c + "\\Verb]\n@=\n" + c + "\\Verb\\0]\n@=Properties,0,2\n");

  // A second reader of the same file; load() is called again after unregistration so that it sees
  // the file as it is then.
  RegistryStore reader(store);
  ASSERT_EQ(reader.load(), S_OK);
  // The ProgID's class identifier is the class key's name.
  const auto found = findByProgID(reader, kProgID);
  // The Verb\0 key must exist under the class identifier that the ProgID lookup returns, which
  // ties the ProgID entry to the class key.
  ASSERT_TRUE(found);
  EXPECT_TRUE(reader.keyExists("CLSID\\" + found->clsid + "\\Verb\\0"));

  ASSERT_EQ(TQuelvoraFormXImpl::UpdateRegistry(false, store, "/opt/q/libquelvora.so"), S_OK);
  ASSERT_EQ(reader.load(), S_OK);
  // After unregistration no key path may contain the class identifier, and none may start with the
  // ProgID (rfind(x, 0) == 0 tests for a prefix).
  for (const auto& k : reader.keys()) {
    EXPECT_EQ(k.path.find(clsid), std::string::npos) << k.path;
    EXPECT_NE(k.path.rfind("QuelvoraFormProj.QuelvoraFormX", 0), 0u) << k.path;
  }
  // The type library keys stay after unregistration, with the library path they were given.
  EXPECT_EQ(reader.value("TypeLib\\" + libid + "\\1.0\\409\\win32"), "/opt/q/libquelvora.so");
}

// With XDG_CONFIG_HOME naming a plain file rather than a directory, DllRegisterServer cannot write
// its store. It must answer DISP_E_EXCEPTION and leave error information whose source is the
// ProgID.
TEST(Registration, AStoreThatCannotBeWrittenStopsWithErrorInformation) {
  QTemporaryDir dir;
  const std::string blocker = dir.path().toStdString() + "/blocker";
  std::ofstream(blocker) << "not a directory";
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", blocker);
  EXPECT_EQ(DllRegisterServer(), DISP_E_EXCEPTION);
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
  BSTR source, description;
  info->GetSource(&source);
  info->GetDescription(&description);
  EXPECT_EQ(source, u"QuelvoraFormProj.QuelvoraFormX");
  EXPECT_FALSE(description.empty());
  // The blocking file keeps its contents: the failed registration wrote nothing over it.
  EXPECT_EQ(fileText(blocker), "not a directory");
}

TEST(Exports, UnknownClassAndTheUnloadAnswerFollowingObjectsAndLocks) {
  const CLSID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // Any non-null start value lets the test see that a refused class request clears the out
  // pointer.
  void* p = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(DllGetClassObject(other, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(DllGetClassObject(CLSID_QuelvoraFormX, IID_IClassFactory, nullptr), E_POINTER);

  // Before any object or lock exists the module may be unloaded.
  ASSERT_EQ(DllCanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(CLSID_QuelvoraFormX, IID_IClassFactory, factory.putVoid()), S_OK);
  ComPtr<IDispatch> control;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, control.putVoid()), S_OK);
  factory->LockServer(true);
  // Releasing the factory alone does not free the module while the control object and the server
  // lock remain.
  factory.reset();
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);  // an object and a lock
  control.reset();
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);  // the lock
  // A new factory is taken only to call LockServer(false), which balances the earlier lock.
  ASSERT_EQ(DllGetClassObject(CLSID_QuelvoraFormX, IID_IClassFactory, factory.putVoid()), S_OK);
  factory->LockServer(false);
  factory.reset();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// A property-notify sink that records and may veto one DISPID.
struct NotifySink final : IPropertyNotifySink {
  // Points at the fixture's shared log, so the order of calls across several sinks can be checked.
  std::vector<std::string>* log;
  std::string name;
  // OnRequestEdit answers S_FALSE for this DISPID, which the control takes as a veto. The default
  // 0 vetoes nothing the tests put.
  DISPID veto = 0;
  // Counts references only: the sinks live on the test's stack and nothing deletes them at zero.
  int refs = 0;
  // The out pointer is cleared first, so a refused interface leaves it null.
  HRESULT QueryInterface(const IID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPropertyNotifySink) return E_NOINTERFACE;
    *out = static_cast<IPropertyNotifySink*>(this);
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  HRESULT OnChanged(DISPID id) override {
    log->push_back(name + " changed " + std::to_string(id));
    return S_OK;
  }
  HRESULT OnRequestEdit(DISPID id) override {
    log->push_back(name + " request " + std::to_string(id));
    return id == veto ? S_FALSE : S_OK;
  }
};

// An event sink that records the events it gets, with its own name.
struct EventSink final : IDispatch {
  std::vector<std::string>* log;
  std::string name;
  int refs = 0;
  HRESULT QueryInterface(const IID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID_IQuelvoraFormXEvents) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(std::uint32_t, LCID, const InterfaceDesc**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const std::vector<BSTR>&, LCID, DISPID*) override { return E_NOTIMPL; }
  // Logs a call only when it comes as a plain method call with IID_NULL, LCID 0x400 and no
  // arguments, and its DISPID is not 15. Any other call is dropped silently, which the exact log
  // comparison then catches.
  HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags, DispParams& params, Variant*,
                 ExcepInfo*, std::uint32_t*) override {
    if (id != 15 && iid == IID_NULL && lcid == 0x400 && flags == DISPATCH_METHOD && params.args.empty())
      log->push_back(name + " " + std::to_string(id));
    return S_OK;
  }
};

// Creates the control as a container would, through the class factory. Then finds its two
// connection points: property notification and the event interface.
class ControlObject : public ::testing::Test {
 protected:
  void SetUp() override {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_QuelvoraFormX, IID_IClassFactory, factory.putVoid()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, control.putVoid()), S_OK);
    ComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(control.as(IID_IConnectionPointContainer, cpc), S_OK);
    ASSERT_EQ(cpc->FindConnectionPoint(IID_IPropertyNotifySink, notify.put()), S_OK);
    ASSERT_EQ(cpc->FindConnectionPoint(DIID_IQuelvoraFormXEvents, events.put()), S_OK);
  }
  // The window that IEmbeddedControl::GetWindow hands out is the TQuelvoraFormX itself, which
  // gives the tests direct access to its widgets.
  TQuelvoraFormX& form() {
    ComPtr<IEmbeddedControl> e;
    control.as(IID_IEmbeddedControl, e);
    void* w = nullptr;
    e->GetWindow(&w);
    return *static_cast<TQuelvoraFormX*>(w);
  }
  // Reads a property through IDispatch and converts the Variant to text. A failed get is reported
  // but still returns the conversion.
  BSTR text(DISPID id) {
    Variant v;
    EXPECT_EQ(getProperty(*control.get(), id, v), S_OK);
    BSTR s;
    v.toString(s);
    return s;
  }
  ComPtr<IDispatch> control;
  ComPtr<IConnectionPoint> notify;
  ComPtr<IConnectionPoint> events;
  std::vector<std::string> log;
};

TEST_F(ControlObject, AVetoKeepsTheCaptionAndTheLogOnTextsReachNoNotifySink) {
  NotifySink first, second;
  first.log = second.log = &log;
  first.name = "first";
  second.name = "second";
  // The first sink vetoes the caption, so a put of the caption must stop at that sink.
  first.veto = DISPID_Caption;
  std::uint32_t c1 = 0, c2 = 0;
  ASSERT_EQ(notify->Advise(&first, &c1), S_OK);
  ASSERT_EQ(notify->Advise(&second, &c2), S_OK);
  const BSTR before = text(DISPID_Caption);

  // A vetoed put answers S_FALSE and leaves the caption unchanged. The veto also ends the round
  // before the second sink is asked.
  EXPECT_EQ(putProperty(*control.get(), DISPID_Caption, Variant::fromString(u"远程分析")), S_FALSE);
  EXPECT_EQ(text(DISPID_Caption), before);
  EXPECT_EQ(log, (std::vector<std::string>{"first request -518"}));  // the second is not asked

  log.clear();
  EXPECT_EQ(putProperty(*control.get(), DISPID_HelpFile, Variant::fromString(u"help.hlp")), S_OK);
  // An allowed put asks every sink in the order they were advised before any sink hears of the
  // change.
  EXPECT_EQ(log, (std::vector<std::string>{"first request 10", "second request 10", "first changed 10",
                                           "second changed 10"}));

  log.clear();
  // Putting these three properties notifies no sink at all.
  for (DISPID id : {DISPID_IPAddr, DISPID_MailAddr, DISPID_m_UserName})
    EXPECT_EQ(putProperty(*control.get(), id, Variant::fromString(u"127.0.0.1")), S_OK);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(form().ipAddrText, "127.0.0.1");

  // The get reads what the operator typed last.
  form().show();
  form().HTTPEdit->clear();
  QTest::keyClicks(form().HTTPEdit, "10.0.0.9");
  EXPECT_EQ(text(DISPID_IPAddr), u"10.0.0.9");
  EXPECT_EQ(form().ipAddrText, "127.0.0.1");
  // The sinks are unadvised before they go out of scope, so the control holds no pointer to them.
  notify->Unadvise(c1);
  notify->Unadvise(c2);
}

TEST_F(ControlObject, ATextGB2312CannotHoldIsAnExceptionWithErrorInformation) {
  ExcepInfo excep;
  DispParams params;
  // A text that GB2312 cannot encode. The put must fail as an exception rather than store a
  // changed text.
  params.args.push_back(Variant::fromString(u"caf\u00e9\U0001F600"));
  // A property put passes its value as the argument named DISPID_PROPERTYPUT.
  params.named.push_back(DISPID_PROPERTYPUT);
  EXPECT_EQ(control->Invoke(DISPID_IPAddr, IID_NULL, 0x400, DISPATCH_PROPERTYPUT, params, nullptr, &excep, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(excep.source, u"QuelvoraFormProj.QuelvoraFormX");
  EXPECT_FALSE(excep.description.empty());
  EXPECT_EQ(errorDescription(), excep.description);
  // The failed put leaves the edit box empty.
  EXPECT_TRUE(form().HTTPEdit->text().isEmpty());
  // Wrong types and read-only properties are refused before anything runs.
  EXPECT_EQ(putProperty(*control.get(), DISPID_Visible, Variant::fromString(u"yes")), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(putProperty(*control.get(), DISPID_Active, Variant::fromBool(true)), DISP_E_MEMBERNOTFOUND);
  std::vector<BSTR> names{u"ipaddr"};
  DISPID id = 0;
  // The name lookup accepts the name in lower case and resolves it to DISPID_IPAddr.
  EXPECT_EQ(control->GetIDsOfNames(IID_NULL, names, 0x400, &id), S_OK);
  EXPECT_EQ(id, DISPID_IPAddr);
}

TEST_F(ControlObject, FiveEventSinksGetEveryEventInSlotOrderAndASixthIsRefused) {
  EventSink sinks[6];
  std::uint32_t cookies[6] = {};
  for (int i = 0; i < 6; ++i) {
    sinks[i].log = &log;
    sinks[i].name = "s" + std::to_string(i);
  }
  // The event point has five slots: the sixth Advise is refused with CONNECT_E_ADVISELIMIT.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(events->Advise(&sinks[i], &cookies[i]), S_OK);
  EXPECT_EQ(events->Advise(&sinks[5], &cookies[5]), CONNECT_E_ADVISELIMIT);
  NotifySink stranger;
  stranger.log = &log;
  std::uint32_t cookie = 0;
  // A sink is refused with CONNECT_E_CANNOTCONNECT when its QueryInterface does not answer the
  // event interface, as NotifySink's does not.
  EXPECT_EQ(events->Advise(&stranger, &cookie), CONNECT_E_CANNOTCONNECT);

  // One click on the form fires one event, which reaches the five sinks in slot order.
  QTest::mouseClick(&form(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"s0 2", "s1 2", "s2 2", "s3 2", "s4 2"}));
  for (int i = 0; i < 5; ++i) events->Unadvise(cookies[i]);
}

// What a container asks to find the class and the events to connect to.
TEST_F(ControlObject, ClassInfoNamesTheCoclassAndItsDefaultEventInterface) {
  ComPtr<IProvideClassInfo2> info;
  ASSERT_EQ(control.as(IID_IProvideClassInfo2, info), S_OK);
  GUID source{};
  EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
  EXPECT_EQ(source, DIID_IQuelvoraFormXEvents);
  // Only the default source kind is answered: any other kind gives E_INVALIDARG.
  EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID + 1, &source), E_INVALIDARG);
  const TypeLibDesc* lib = nullptr;
  ASSERT_EQ(info->GetClassInfo(&lib), S_OK);
  EXPECT_EQ(lib->coclass.clsid, CLSID_QuelvoraFormX);
  EXPECT_EQ(lib->coclass.defaultSource, "IQuelvoraFormXEvents");
  EXPECT_EQ(lib->versionText(), "1.0");
}

// A container changes the font through the object the Font property hands out.
TEST_F(ControlObject, TheFontObjectHandedOutChangesTheFormsFont) {
  Variant v;
  ASSERT_EQ(getProperty(*control.get(), DISPID_Font, v), S_OK);
  ComPtr<IDispatch> font;
  // The Font property comes back as an IUnknown. The font's properties are put through its
  // IDispatch.
  ASSERT_EQ(v.unknown()->QueryInterface(IID_IDispatch, font.putVoid()), S_OK);
  EXPECT_FALSE(form().font().bold());
  EXPECT_EQ(putProperty(*font.get(), DISPID_FONT_BOLD, Variant::fromBool(true)), S_OK);
  EXPECT_EQ(putProperty(*font.get(), DISPID_FONT_SIZE, Variant::fromI4(14)), S_OK);
  EXPECT_TRUE(form().font().bold());
  EXPECT_EQ(form().font().pointSize(), 14);
  // Held past the control's end, the object still answers and changes nothing.
  events.reset();
  notify.reset();
  control.reset();
  ASSERT_EQ(DllCanUnloadNow(), S_OK);  // the control is gone
  // After the control is gone the font object still accepts a put and answers S_OK.
  EXPECT_EQ(putProperty(*font.get(), DISPID_FONT_ITALIC, Variant::fromBool(true)), S_OK);
}

// The border the form draws around itself inside the container.
TEST_F(ControlObject, TheBorderStyleIsDrawnAroundTheForm) {
  // After this resize, the point (0, 150) lies on the left edge at mid-height, where a border is
  // drawn.
  form().resize(400, 300);
  const auto corner = [&] { return form().grab().toImage().pixelColor(0, 150); };
  const QColor background = corner();
  EXPECT_EQ(putProperty(*control.get(), DISPID_AxBorderStyle, Variant::fromI4(afbSingle)), S_OK);
  // A single border is drawn in the palette's WindowText colour.
  EXPECT_EQ(corner(), form().palette().color(QPalette::WindowText));
  EXPECT_EQ(putProperty(*control.get(), DISPID_AxBorderStyle, Variant::fromI4(afbSunken)), S_OK);
  EXPECT_NE(corner(), background);
  // A sunken border sets 2-pixel contents margins, so the child widgets do not cover it.
  EXPECT_EQ(form().contentsMargins().left(), 2);  // the components stay inside it
  EXPECT_EQ(putProperty(*control.get(), DISPID_AxBorderStyle, Variant::fromI4(afbNone)), S_OK);
  // Removing the border brings back the background colour sampled before any border was set.
  EXPECT_EQ(corner(), background);
}

}  // namespace
