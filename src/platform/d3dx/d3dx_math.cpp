// D3DX's matrix, vector and quaternion helpers: row vectors (p x M) and a left-handed frame.
// Every function writes its result only after reading its inputs, so outputs may alias them.
#include <cmath>

#include "platform/d3dx8.h"

// Does the float arithmetic that turns angles, quaternions, camera positions and scale factors
// into 4x4 matrices, combines or inverts those matrices, and carries vectors through them. The
// out-pointer functions hand that pointer back, so calls can be nested as arguments. The matrix
// operator goes through D3DXMatrixMultiply, the three-component transform through the
// four-component one, and the look-at builder through the normalise, cross and dot helpers. No
// state is kept between calls. The last function stands apart: it adds up the byte size of a
// vertex from its format flags.
D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                       float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                       float m43, float m44) {
    _11 = m11, _12 = m12, _13 = m13, _14 = m14;
    _21 = m21, _22 = m22, _23 = m23, _24 = m24;
    _31 = m31, _32 = m32, _33 = m33, _34 = m34;
    _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &other);
    return r;
}

// Exact comparison with no tolerance: matrices one rounding step apart are unequal, and a matrix
// holding a NaN is not equal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (m[i][j] != other.m[i][j]) return false;
        }
    }
    return true;
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
    return std::sqrt(D3DXVec3Dot(v, v));
}

// A zero vector gives a zero vector instead of a division by zero, and so does a NaN length, which
// fails the > test. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const float length = D3DXVec3Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return out;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
    // w counts towards the length like the other three: (1, 1, 1, 1) has length 2 and becomes 0.5
    // in each component.
    const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w);
    if (length > 0.0f) {
        *out = D3DXVECTOR4(v->x / length, v->y / length, v->z / length, v->w / length);
    } else {
        *out = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    const float in[4] = {v->x, v->y, v->z, v->w};
    float r[4];
    for (int j = 0; j < 4; ++j) {
        // Component j is the vector times column j, so row 3 of the matrix is scaled by w. The
        // result is not divided by its own w.
        r[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
    }
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // With w = 1 the translation row is added in full: (1, 2, 3) through a translation by (10, 0,
    // 0) gives (11, 2, 3, 1). After a projection the caller still has to divide by w.
    const D3DXVECTOR4 point(v->x, v->y, v->z, 1.0f);
    return D3DXVec4Transform(out, &point, m);
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of a times column j of b. As vectors stand on the left, the product applies a
            // first and b second, so swapping the arguments changes the result.
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] +
                        a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
        }
    }
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        // Goes through r because, with out equal to m, writing cell [0][1] directly would destroy
        // the value still needed for cell [1][0].
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    }
    *out = r;
    return out;
}

// Cofactor expansion through the 2x2 minors of the upper and lower row pairs, in double.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Widened before any product is formed, because the minors subtract products that can be
    // nearly equal and float rounding would then dominate the difference.
    double a[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] = m->m[i][j];
    }
    // s0 to s5 come from rows 0 and 1, c0 to c5 from rows 2 and 3. The same index means the same
    // column pair, in the order 01, 02, 03, 12, 13, 23.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Each upper minor meets the lower minor of the two remaining columns, so s0 (01) pairs with
    // c5 (23). For a scaling by 2, 3, 4, s0 is 6, c5 is 4, the other products are 0, and det is
    // 24.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Stored before the singularity test, so the caller gets the determinant even when the result
    // is null.
    if (determinant != nullptr) *determinant = static_cast<float>(det);
    // On failure out keeps its old contents. Only an exact zero or a non-finite determinant is
    // refused; a nearly singular matrix is still inverted and yields large entries.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    const double k = 1.0 / det;
    const double r[4][4] = {
        {(a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k,
         (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k,
         (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k,
         (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k},
        {(-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k,
         (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k,
         (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k,
         (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k},
        {(a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k,
         (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k,
         (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k,
         (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k},
        {(-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k,
         (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k,
         (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k,
         (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k},
    };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<float>(r[i][j]);
    }
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

// Rz(roll) x Rx(pitch) x Ry(yaw), multiplied out.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
    // Angles are in radians. The left factor acts first on a row vector, so a point is rolled
    // about z, pitched about x, then yawed about y. A yaw of 90 degrees alone makes the first row
    // (0, 0, -1), turning +x to -z.
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    const float sp = std::sin(pitch), cp = std::cos(pitch);
    const float sr = std::sin(roll), cr = std::cos(roll);
    *out = D3DXMATRIX(cr * cy + sr * sp * sy, sr * cp, -cr * sy + sr * sp * cy, 0,  //
                      -sr * cy + cr * sp * sy, cr * cp, sr * sy + cr * sp * cy, 0,  //
                      cp * sy, -sp, cp * cy, 0,                                     //
                      0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    // The formula holds for a unit quaternion; q is not normalised here, so another length
    // distorts the matrix. With x = y = 0 and z = w = 0.7071 the first row is (0, 1, 0), a quarter
    // turn taking +x to +y.
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                      2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                      2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0, 0, 0, 0,
                      1);
    return out;
}

// Maps a centred box w wide and h high to -1..1, and depth zn..zf to 0..1. With zn = 1 and zf = 5
// the depth scale is 0.25 and the offset -0.25, so z = 1 gives 0 and z = 5 gives 1. w and h must
// be non-zero and zn must differ from zf, as all three are divisors.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    *out =
        D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // The view direction comes first because both other axes derive from it. up need not be
    // perpendicular to it, but an up parallel to it makes the cross product zero, which leaves
    // xaxis and yaxis zero.
    D3DXVECTOR3 zaxis = *at - *eye;
    D3DXVec3Normalize(&zaxis, &zaxis);
    D3DXVECTOR3 xaxis;
    D3DXVec3Cross(&xaxis, up, &zaxis);
    D3DXVec3Normalize(&xaxis, &xaxis);
    D3DXVECTOR3 yaxis;
    // Needs no normalising: zaxis and xaxis are already unit length and perpendicular. The axes
    // then form the columns, and the negated dot products move the eye to the origin: from eye (0,
    // 0, -5) looking at the origin, the origin lands at z = 5.
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0, xaxis.y, yaxis.y, zaxis.y, 0, xaxis.z, yaxis.z,
                      zaxis.z, 0, -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye),
                      -D3DXVec3Dot(&zaxis, eye), 1);
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, float t) {
    float cosine = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1.0f;
    // q and -q describe the same rotation, so a negative dot product means that blending towards
    // -b is the shorter way round.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Nearly equal rotations: the sine below would vanish, and a straight blend is as good.
    if (cosine < 0.9999f) {
        // Both inputs are taken as unit quaternions. At an angle of 90 degrees and t = 0.5 each
        // weight is sin(45) / 1 = 0.7071, which keeps the result at unit length.
        const float angle = std::acos(cosine);
        const float s = std::sin(angle);
        wa = std::sin(wa * angle) / s;
        wb = std::sin(wb * angle) / s;
    }
    // Applied after the branch so that the straight blend takes the shorter way too.
    wb *= sign;
    *out = D3DXQUATERNION(wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z,
                          wa * a->w + wb * b->w);
    return out;
}

UINT D3DXGetFVFVertexSize(DWORD fvf) {
    UINT size = 0;
    // The position codes are values of one multi-bit field, not separate flags, so the whole field
    // is compared. Each blend value adds one float: D3DFVF_XYZB2 is 12 + 8 = 20 bytes.
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ:
            size = 12;
            break;
        case D3DFVF_XYZRHW:
            size = 16;
            break;
        case D3DFVF_XYZB1:
            size = 16;
            break;
        case D3DFVF_XYZB2:
            size = 20;
            break;
        case D3DFVF_XYZB3:
            size = 24;
            break;
        case D3DFVF_XYZB4:
            size = 28;
            break;
        case D3DFVF_XYZB5:
            size = 32;
            break;
        default:
            break;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    // Each texture set has a two-bit size code from bit 16 up: 0 two floats, 1 three, 2 four,
    // 3 one.
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    static constexpr UINT kCoordBytes[4] = {8, 12, 16, 4};
    // Eight sets use up bits 16 to 31; a ninth would shift by 32, past the width of the flags.
    // Position, normal and one two-float set make 12 + 12 + 8 = 32 bytes.
    for (UINT i = 0; i < sets && i < 8; ++i) size += kCoordBytes[(fvf >> (16 + 2 * i)) & 3];
    return size;
}
