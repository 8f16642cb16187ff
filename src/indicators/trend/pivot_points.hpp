// Pivot levels of one bar: classic, Fibonacci and Camarilla.
#pragma once

#include <array>
#include <string_view>

#include "indicators/declaration.hpp"

namespace indicators_core::trend::pivot_points {

struct PivotPointsResult {
  double pivot;
  double r1;
  double r2;
  double r3;
  double s1;
  double s2;
  double s3;
};

struct FibonacciPivotPointsResult {
  double pivot;
  double r1;
  double r2;
  double r3;
  double r4;
  double r5;
  double s1;
  double s2;
  double s3;
  double s4;
  double s5;
};

// Nothing is validated: NaN, infinities and a low above the high are used as
// they are. R = high − low; P = ((high + low) + close) / 3.
PivotPointsResult pivot_points(double high, double low, double close);
FibonacciPivotPointsResult fibonacci_pivot_points(double high, double low, double close);
// The pivot is the close itself; levels close ± 0.0916R, 0.183R, 0.275R.
PivotPointsResult camarilla_pivot_points(double high, double low, double close);

}  // namespace indicators_core::trend::pivot_points

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct FibonacciPivotPoints {
  static constexpr std::string_view id = "fibonacci_pivot_points";
  static constexpr std::string_view name = "Fibonacci Pivot Points";
  static constexpr std::string_view description = "Pivot point with Fibonacci support and resistance levels";
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct CamarillaPivotPoints {
  static constexpr std::string_view id = "camarilla_pivot_points";
  static constexpr std::string_view name = "Camarilla Pivot Points";
  static constexpr std::string_view description = "Pivot point with Camarilla support and resistance levels";
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct PivotPoints {
  static constexpr std::string_view id = "pivot_points";
  static constexpr std::string_view name = "Pivot Points";
  static constexpr std::string_view description = "Classic pivot point with support and resistance levels";
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
