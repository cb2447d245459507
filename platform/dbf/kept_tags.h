#pragma once
// A tag built over a large file is kept in a hidden file beside it
// (".NAME.DBF.ord") and taken again instead of being built anew while the
// data file is unchanged: the same file (device, inode), size, modification
// and status-change times, record layout and count, and the same tag
// definition. A file changed by any program gets new times, so its kept tag
// no longer matches. A file changed less than two seconds before the build is
// not kept from, since a second change within the same clock tick could keep
// its times. The kept file carries a checksum; one that is damaged or
// incomplete is ignored. Keeping is only a saving: any failure to read or
// write a kept tag builds the tag as usual.
namespace dbf {

struct DataImpl;
class TagData;

// Fills the tag from its kept build; false when there is none that matches.
bool loadKeptTag(DataImpl& data, TagData& tag);
// Keeps the tag's fresh build beside the file (when the file is old enough).
void keepTag(DataImpl& data, const TagData& tag);

}  // namespace dbf
