/*
 * Builds, combines and applies the column-major matrices behind object transforms, and turns hue,
 * saturation and value into RGB. An element sits at m[column * 4 + row], so m[12] to m[14] hold
 * the translation. A matrix from TRS can be chained by operator*, undone by Inverse, and applied
 * to positions or directions by the two Multiply functions.
 */
#include "platform/math.h"

// A point is scaled first, then turned, then moved. With p = (5, 0, 0), 90 degrees about z and s =
// (2, 1, 1), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
Mat4 Mat4::TRS(Vec3 p, Vec3 e, Vec3 s) {
  const float cx = std::cos(e.x * kDegreesToRadians), sx = std::sin(e.x * kDegreesToRadians);
  const float cy = std::cos(e.y * kDegreesToRadians), sy = std::sin(e.y * kDegreesToRadians);
  const float cz = std::cos(e.z * kDegreesToRadians), sz = std::sin(e.z * kDegreesToRadians);
  // R = Ry * Rx * Rz: a vector is turned about z first, then x, then y.
  const float r00 = cy * cz + sy * sx * sz, r01 = -cy * sz + sy * sx * cz, r02 = sy * cx;
  const float r10 = cx * sz, r11 = cx * cz, r12 = -sx;
  const float r20 = -sy * cz + cy * sx * sz, r21 = sy * sz + cy * sx * cz, r22 = cy * cx;
  Mat4 r;
  r.m[0] = r00 * s.x; r.m[1] = r10 * s.x; r.m[2] = r20 * s.x; r.m[3] = 0;
  r.m[4] = r01 * s.y; r.m[5] = r11 * s.y; r.m[6] = r21 * s.y; r.m[7] = 0;
  r.m[8] = r02 * s.z; r.m[9] = r12 * s.z; r.m[10] = r22 * s.z; r.m[11] = 0;
  r.m[12] = p.x; r.m[13] = p.y; r.m[14] = p.z; r.m[15] = 1;
  return r;
}

// The product applies o first and this matrix second, so a parent's matrix goes on the left of its
// child's.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = sum;
    }
  return r;
}

// Takes w as 1, so the translation counts. The bottom row is not read and nothing is divided by w,
// which suits matrices whose bottom row is 0, 0, 0, 1.
Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Takes w as 0: a direction is turned and scaled but not moved.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::Inverse() const {
  // General inverse by cofactors; transforms here are small and this runs rarely.
  const float* a = m;
  Mat4 r;
  float* inv = r.m;
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // A matrix that flattens space, such as one with a scale of 0 on an axis, has no inverse; the
  // caller gets the identity and no error.
  if (det == 0) return Identity();
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) inv[i] *= det;
  return r;
}

Color HsvToRgb(float h, float s, float v) {
  s = Clamp01(s);
  v = Clamp01(v);
  h -= std::floor(h);  // any hue, wrapped into [0, 1)
  const float sector = h * 6;
  // A tiny negative hue can round to exactly 1 when wrapped, which makes sector 6; the remainder
  // turns that into sector 0, the same as hue 0.
  const int index = static_cast<int>(sector) % 6;
  const float f = sector - static_cast<float>(static_cast<int>(sector));
  // p is the lowest channel, q falls and t rises across a sector. Hue 0.75 with s = v = 1 gives
  // sector 4.5, f = 0.5, p = 0 and t = 0.5, so case 4 returns (0.5, 0, 1).
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (index) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}
