/*
 * Compiles the shared screen steps once for filing lists, factor lists, and filings with bars,
 * matching the header's extern declarations, and defines the allocation path.
 */
#include "python/fundamental_io.hpp"

namespace velmora::fundamentals {

template PyObject* run_screen<records::FundamentalPoint>(Records&&, std::string_view, OptJson&&,
                                                         ErasedRule<records::FundamentalPoint>);
template PyObject* run_screen<records::FactorPoint>(Records&&, std::string_view, OptJson&&,
                                                    ErasedRule<records::FactorPoint>);
template PyObject* run_screen2<records::FundamentalPoint, records::Bar>(
    Records&&, std::string_view, Records&&, std::string_view, OptJson&&, ErasedRule<records::FundamentalPoint, records::Bar>);

PyObject* run_allocate(Matrix&& rows, std::string_view name, OptJson&& config, ErasedAllocation rule) {
  // An empty matrix is refused before apply reads the configuration, so an empty matrix with a bad
  // config reports the empty matrix.
  if (!records::check_non_empty({{rows.size(), name}})) return nullptr;
  auto weights = rule.apply(rule.rule, std::move(config), std::span<const std::vector<double>>(rows));
  if (!weights) return nullptr;
  return convert::f64_out(std::move(*weights));
}

}  // namespace velmora::fundamentals
