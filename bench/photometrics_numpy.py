"""Direct illuminance of one fixture at 10,000 points with NumPy, the reference of
bench_photometrics: the same inputs, the same formula (a full type C table of 73 x 37 angles,
tilts as rotations, bilinear interpolation, E = I cos^3(theta) / h^2 in feet).

Prints the median time of one call in milliseconds and the sum of the values."""
import sys
import time

import numpy as np

DEG = np.pi / 180.0


def inputs():
    xs = np.arange(100) * 12.0
    gx, gy = np.meshgrid(xs, xs, indexing="ij")
    px, py = gx.ravel(), gy.ravel()
    pz = np.full(px.shape, 30.0)
    vertical = np.arange(37) * 5.0
    horizontal = np.arange(73) * 5.0
    hh, vv = np.meshgrid(horizontal, vertical, indexing="ij")
    candela = np.where(vv <= 90, 1000.0 * np.cos(vv * DEG) ** 2 * (1 + 0.3 * np.cos(hh * DEG)), 0.0)
    return px, py, pz, vertical, horizontal, candela


def illuminance(px, py, pz, vertical, horizontal, candela, F, rotation, tilt1, tilt2):
    dx, dy, h = px - F[0], py - F[1], F[2] - pz
    cr, sr = np.cos(rotation), np.sin(rotation)
    u, v = dx * cr + dy * sr, -dx * sr + dy * cr
    c1, s1, c2, s2 = np.cos(tilt1 * DEG), np.sin(tilt1 * DEG), np.cos(tilt2 * DEG), np.sin(tilt2 * DEG)
    lx = -h * s1 + u * c1
    ly = -h * c1 * s2 - u * s1 * s2 + v * c2
    lz = -h * c1 * c2 - u * s1 * c2 - v * s2
    length = np.sqrt(lx * lx + ly * ly + lz * lz)
    V = np.arccos(np.clip(-lz / length, -1.0, 1.0)) / DEG
    H = np.arctan2(ly, lx) / DEG
    H = np.where(H < 0, H + 360.0, H)
    # Bilinear interpolation in the table (uniform or not: searchsorted finds the cell).
    hi = np.clip(np.searchsorted(horizontal, H, side="right") - 1, 0, len(horizontal) - 2)
    vi = np.clip(np.searchsorted(vertical, V, side="right") - 1, 0, len(vertical) - 2)
    th = (H - horizontal[hi]) / (horizontal[hi + 1] - horizontal[hi])
    tv = (V - vertical[vi]) / (vertical[vi + 1] - vertical[vi])
    w1 = candela[hi, vi] + th * (candela[hi + 1, vi] - candela[hi, vi])
    w2 = candela[hi, vi + 1] + th * (candela[hi + 1, vi + 1] - candela[hi, vi + 1])
    I = w1 + tv * (w2 - w1)
    cos_theta = h / length
    h_feet = h / 12.0
    E = I * cos_theta ** 3 / (h_feet * h_feet)
    return np.where((h > 0) & (E > 0.0001), E, 0.0)


def main():
    args = inputs()
    F, rotation, tilt1, tilt2 = (600.0, 600.0, 120.0), 0.3, 10.0, 5.0
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        E = illuminance(*args, F, rotation, tilt1, tilt2)
        times.append(time.perf_counter() - start)
    times.sort()
    print("%.4f %.6f" % (times[len(times) // 2] * 1000.0, float(E.sum())))


if __name__ == "__main__":
    main()
