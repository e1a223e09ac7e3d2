#pragma once
// A set of an enumeration as a bit mask: member n is bit n. The ordinal form is
// what files and settings store. M is the mask type; a narrower one keeps
// records that hold many sets small.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace celvane {

template <typename E, typename M = uint64_t>
class TsSet {
 public:
  using Mask = M;
  static_assert(std::is_unsigned_v<M>);

  constexpr TsSet() = default;
  constexpr TsSet(std::initializer_list<E> AMembers) {
    for (E m : AMembers) Include(m);
  }

  static constexpr TsSet FromOrdinal(Mask AMask) {
    TsSet s;
    s.FMask = AMask;
    return s;
  }
  constexpr Mask ToOrdinal() const { return FMask; }

  constexpr bool Contains(E AMember) const { return (FMask & Bit(AMember)) != 0; }
  constexpr TsSet& Include(E AMember) {
    FMask |= Bit(AMember);
    return *this;
  }
  constexpr TsSet& Exclude(E AMember) {
    FMask = static_cast<Mask>(FMask & ~Bit(AMember));
    return *this;
  }
  constexpr bool Empty() const { return FMask == 0; }
  constexpr int Count() const { return __builtin_popcountll(FMask); }

  // Every member from AFirst to ALast inclusive.
  static constexpr TsSet Range(E AFirst, E ALast) {
    TsSet s;
    for (auto i = static_cast<int>(AFirst); i <= static_cast<int>(ALast); ++i) s.Include(static_cast<E>(i));
    return s;
  }

  friend constexpr TsSet operator+(TsSet a, TsSet b) {
    return FromOrdinal(static_cast<Mask>(a.FMask | b.FMask));
  }
  friend constexpr TsSet operator-(TsSet a, TsSet b) {
    return FromOrdinal(static_cast<Mask>(a.FMask & ~b.FMask));
  }
  friend constexpr TsSet operator*(TsSet a, TsSet b) {
    return FromOrdinal(static_cast<Mask>(a.FMask & b.FMask));
  }
  friend constexpr TsSet operator+(TsSet a, E b) { return a + TsSet{b}; }
  friend constexpr TsSet operator-(TsSet a, E b) { return a - TsSet{b}; }
  TsSet& operator+=(TsSet b) { return *this = *this + b; }
  TsSet& operator-=(TsSet b) { return *this = *this - b; }
  TsSet& operator*=(TsSet b) { return *this = *this * b; }
  TsSet& operator+=(E b) { return Include(b); }
  TsSet& operator-=(E b) { return Exclude(b); }
  friend constexpr bool operator==(TsSet a, TsSet b) { return a.FMask == b.FMask; }
  // a <= b: a is a subset of b.
  friend constexpr bool operator<=(TsSet a, TsSet b) { return (a.FMask & ~b.FMask) == 0; }

 private:
  static constexpr Mask Bit(E AMember) {
    return static_cast<Mask>(Mask{1} << static_cast<std::underlying_type_t<E>>(AMember));
  }
  Mask FMask = 0;
};

}  // namespace celvane
