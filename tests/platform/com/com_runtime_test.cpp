/*
 * Tests for the COM-style runtime: GUID text, connection points, error info, a font dispatch
 * object and a registry store kept as a text file. Sink and Owner only count references. Their
 * Release never deletes, so a count back at zero shows that the runtime released everything it had
 * taken. The registry tests write into a temporary directory and read the file back as text.
 */
#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/font_disp.h"
#include "platform/com/registry_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

using namespace com;

// Output is upper case but lower case parses. Braces and the 8-4-4-4-12 hyphen groups are
// required, and a non-hex digit such as G is refused.
TEST(Guid, RoundTripsThroughRegistryTextAndRefusesMalformedText) {
  const GUID g{0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  EXPECT_EQ(guidToString(g), "{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  EXPECT_EQ(guidFromString("{0123abcd-4567-89ef-fedc-ba9876543210}"), g);
  for (const char* bad : {"", "0123ABCD-4567-89EF-FEDC-BA9876543210", "{0123ABCD-4567-89EF-FEDCBA-9876543210}",
                          "{0123ABCG-4567-89EF-FEDC-BA9876543210}"})
    EXPECT_FALSE(guidFromString(bad)) << bad;
}

// A sink that offers one interface (or none) and counts its references.
struct Sink final : IUnknown {
  IID offered;
  int refs = 0;
  explicit Sink(const IID& iid) : offered(iid) {}
  // The out pointer is cleared first, so a refused query leaves null. Each success adds one
  // reference, which is how a test sees that a point keeps a sink.
  HRESULT QueryInterface(const IID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != offered) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
};

// An owner for the points: counts what the points add to it.
struct Owner final : IConnectionPointContainer {
  int refs = 0;
  HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  HRESULT FindConnectionPoint(const IID&, IConnectionPoint**) override { return E_NOTIMPL; }
};

const IID kEvents{0x11111111, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}};

// The point is given five slots. A sixth Advise fails, zeroes the cookie and leaves the sink
// unreferenced.
TEST(ConnectionPoint, FixedTableRefusesTheSixthAndCallsInSlotOrder) {
  Owner owner;
  ConnectionPoint point(owner, owner, kEvents, 5);
  std::vector<std::unique_ptr<Sink>> sinks;
  std::uint32_t cookies[5] = {};
  for (int i = 0; i < 5; ++i) {
    sinks.push_back(std::make_unique<Sink>(kEvents));
    ASSERT_EQ(point.Advise(sinks.back().get(), &cookies[i]), S_OK);
  }
  Sink sixth(kEvents);
  std::uint32_t cookie = 99;
  EXPECT_EQ(point.Advise(&sixth, &cookie), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(sixth.refs, 0);

  // A freed slot is taken again, and keeps its place in the order.
  ASSERT_EQ(point.Unadvise(cookies[1]), S_OK);
  // Unadvise drops the single reference Advise took. The same cookie then names no connection.
  EXPECT_EQ(sinks[1]->refs, 0);
  EXPECT_EQ(point.Unadvise(cookies[1]), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(point.Advise(&sixth, &cookie), S_OK);
  // The cookie matches the freed slot's, since the slot is what gets reused.
  EXPECT_EQ(cookie, cookies[1]);
  std::vector<IUnknown*> order;
  point.forEach([&](IUnknown& s) { order.push_back(&s); });
  // forEach walks the slots in order, so the new sink sits second.
  EXPECT_EQ(order, (std::vector<IUnknown*>{sinks[0].get(), &sixth, sinks[2].get(), sinks[3].get(), sinks[4].get()}));
  point.clear();
  // clear releases every sink still held.
  EXPECT_EQ(sixth.refs, 0);
}

// Without a slot count the point grows past five. A sink that cannot give kEvents is refused and
// never referenced.
TEST(ConnectionPoint, UnboundedListAndASinkWithoutTheInterface) {
  Owner owner;
  ConnectionPoint point(owner, owner, kEvents);
  Sink stranger(IID_IDispatch);
  std::uint32_t cookie = 0;
  EXPECT_EQ(point.Advise(&stranger, &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(stranger.refs, 0);
  std::vector<std::unique_ptr<Sink>> sinks;
  for (int i = 0; i < 8; ++i) {
    sinks.push_back(std::make_unique<Sink>(kEvents));
    ASSERT_EQ(point.Advise(sinks.back().get(), &cookie), S_OK);
  }
  EXPECT_EQ(point.count(), 8u);
  // The point's own references are the owner's.
  IConnectionPointContainer* c = nullptr;
  ASSERT_EQ(point.GetConnectionPointContainer(&c), S_OK);
  // The point reports the owner as its container and adds one reference to it. The Release below
  // takes that reference back.
  EXPECT_EQ(owner.refs, 1);
  c->Release();
  point.clear();
}

// The error object can be taken only once. A second GetErrorInfo returns S_FALSE and a null
// pointer.
TEST(ErrorInfo, IsHandedOverOnceAndCarriesItsTexts) {
  SetErrorInfo(0, CreateErrorInfo(kEvents, u"Src", u"Why").get());
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
  BSTR s, d;
  GUID g;
  info->GetSource(&s);
  info->GetDescription(&d);
  info->GetGUID(&g);
  EXPECT_EQ(s, u"Src");
  EXPECT_EQ(d, u"Why");
  EXPECT_EQ(g, kEvents);
  ComPtr<IErrorInfo> again;
  EXPECT_EQ(GetErrorInfo(0, again.put()), S_FALSE);
  EXPECT_FALSE(again);
}

TEST(FontDisp, AttributesRoundTripThroughDispatch) {
  const FontAttributes a{u"Fixedsys", 12, true, false, 134};
  ComPtr<IDispatch> f = createFontDisp(a);
  FontAttributes back;
  ASSERT_TRUE(readFontDisp(*f.get(), back));
  EXPECT_EQ(back, a);
  // A string put into the size property is refused as a type mismatch.
  EXPECT_EQ(putProperty(*f.get(), DISPID_FONT_SIZE, Variant::fromString(u"x")), DISP_E_TYPEMISMATCH);
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RegistryStore, WritesKeysDeletesTreesAndComparesWithoutCase) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/cfg/ClassesRoot.ini";
  RegistryStore store(path);
  ASSERT_EQ(store.setValue("Prog.Id\\CLSID", "", "{X}"), S_OK);
  ASSERT_EQ(store.setValue("CLSID\\{X}\\InprocServer32", "", "/lib/x.so"), S_OK);
  ASSERT_EQ(store.setValue("CLSID\\{x}\\inprocserver32", "ThreadingModel", "Apartment"), S_OK);
  ASSERT_EQ(store.setValue("CLSIDX", "", "neighbour"), S_OK);
  EXPECT_EQ(fileText(path),
            "[Prog.Id]\n[Prog.Id\\CLSID]\n@={X}\n[CLSID]\n[CLSID\\{X}]\n[CLSID\\{X}\\InprocServer32]\n"
            "@=/lib/x.so\nThreadingModel=Apartment\n[CLSIDX]\n@=neighbour\n");

  RegistryStore reader(path);
  ASSERT_EQ(reader.load(), S_OK);
  // The ProgID matches without case and leads through CLSID to the InprocServer32 default value.
  auto found = findByProgID(reader, "prog.id");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->modulePath, "/lib/x.so");

  ASSERT_EQ(store.deleteTree("clsid\\{x}"), S_OK);
  // The tree is already gone, so the delete returns S_FALSE. The parent CLSID stays.
  EXPECT_EQ(store.deleteTree("CLSID\\{X}"), S_FALSE);
  ASSERT_EQ(reader.load(), S_OK);
  EXPECT_FALSE(reader.keyExists("CLSID\\{X}\\InprocServer32"));
  EXPECT_TRUE(reader.keyExists("CLSID"));
  EXPECT_EQ(reader.value("CLSIDX"), "neighbour");
  // With the class tree deleted, the ProgID no longer resolves.
  EXPECT_FALSE(findByProgID(reader, "Prog.Id"));
}

TEST(RegistryStore, AStoreThatCannotBeWrittenFailsWithTheSystemMessageAndKeepsItsFile) {
  QTemporaryDir dir;
  const std::string blocker = dir.path().toStdString() + "/file";
  std::ofstream(blocker) << "x";
  // The store's directory sits under a regular file, so it cannot be created. The call must fail
  // with an error text and leave that file as it was.
  RegistryStore store(blocker + "/ClassesRoot.ini");
  std::string error;
  const HRESULT h = store.setValue("Key", "", "v", &error);
  EXPECT_TRUE(FAILED(h));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(fileText(blocker), "x");
  // Values that would break the file are refused.
  RegistryStore good(dir.path().toStdString() + "/ok.ini");
  // A newline in a value, or a bracket and newline in a key, would start a new line or section, so
  // both are refused.
  EXPECT_TRUE(FAILED(good.setValue("Key", "", "two\nlines")));
  EXPECT_TRUE(FAILED(good.setValue("A]\n[B", "", "v")));
}

}  // namespace
