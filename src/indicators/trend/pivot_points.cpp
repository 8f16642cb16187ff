/*
 * Computes pivot levels for a single bar from its high, low and close. The classic and Fibonacci
 * sets share one pivot from typical_price::typical_of, while the Camarilla set uses the close.
 * Each level offsets the pivot, high or low by a multiple of the range.
 */
#include "indicators/trend/pivot_points.hpp"

#include "indicators/trend/typical_price.hpp"

namespace indicators_core::trend::pivot_points {

namespace {

// Keeps the classic and Fibonacci pivots on the same formula.
double pivot_of(double high, double low, double close) { return typical_price::typical_of(high, low, close); }

}  // namespace

PivotPointsResult pivot_points(double high, double low, double close) {
  const double p = pivot_of(high, low, close);
  const double range = high - low;
  // Example: high 12 and low 8 give a range of 4, so r2 = p + 4 and s2 = p − 4.
  return PivotPointsResult{
      .pivot = p,
      .r1 = 2.0 * p - low,
      .r2 = p + range,
      .r3 = high + 2.0 * (p - low),
      .s1 = 2.0 * p - high,
      .s2 = p - range,
      .s3 = low - 2.0 * (high - p),
  };
}

FibonacciPivotPointsResult fibonacci_pivot_points(double high, double low, double close) {
  const double p = pivot_of(high, low, close);
  const double range = high - low;
  return FibonacciPivotPointsResult{
      .pivot = p,
      .r1 = p + 0.382 * range,
      .r2 = p + 0.618 * range,
      .r3 = p + range,
      .r4 = p + 1.618 * range,
      .r5 = p + 2.618 * range,
      .s1 = p - 0.382 * range,
      .s2 = p - 0.618 * range,
      .s3 = p - range,
      .s4 = p - 1.618 * range,
      .s5 = p - 2.618 * range,
  };
}

PivotPointsResult camarilla_pivot_points(double high, double low, double close) {
  const double range = high - low;
  // With a range of 4, r3 = close + 1.1 and s3 = close − 1.1.
  return PivotPointsResult{
      .pivot = close,
      .r1 = close + 0.0916 * range,
      .r2 = close + 0.183 * range,
      .r3 = close + 0.275 * range,
      .s1 = close - 0.0916 * range,
      .s2 = close - 0.183 * range,
      .s3 = close - 0.275 * range,
  };
}

}  // namespace indicators_core::trend::pivot_points
