#pragma once
// The texts the unit lists show for the unit status STAT and the
// aggregation flag HZ (code tables of the record grid, GB2312, kept for the
// life of the program since a grid only points at them).
class m_Code;

namespace zemb {

// STAT: blank or "0" 未录好, "1" 已录入,校核不平, "2" 已录好,校核通过.
m_Code* statusCodes();
// HZ: "0" 不参加汇总, "1" 参加汇总.
m_Code* aggregationCodes();

}  // namespace zemb
