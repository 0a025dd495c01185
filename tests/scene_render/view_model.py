"""Where the scene's geometry lands on the screen: the camera's perspective view and the flattening
of a point onto a shadow plane, in the scene's own units (y up)."""

import math

FIELD_OF_VIEW = 45.0  # degrees, vertical


class View:
    def __init__(self, eye, target, width, height):
        self.eye = eye
        self.width = width
        self.height = height
        forward = [target[i] - eye[i] for i in range(3)]
        self.forward = _unit(forward)
        self.side = _unit(_cross(self.forward, (0.0, 1.0, 0.0)))
        self.up = _cross(self.side, self.forward)

    def pixel(self, point):
        """(column, row) from the top left of the view, or None behind the eye."""
        relative = [point[i] - self.eye[i] for i in range(3)]
        depth = _dot(relative, self.forward)
        if depth <= 0:
            return None
        half = math.tan(math.radians(FIELD_OF_VIEW / 2))
        x = _dot(relative, self.side) / depth / (half * self.width / self.height)
        y = _dot(relative, self.up) / depth / half
        return ((x + 1) / 2 * self.width, (1 - y) / 2 * self.height)

    def box(self, points, margin=0):
        """Bounding box (left, top, right, bottom) of the points' pixels, widened by margin."""
        pixels = [p for p in (self.pixel(q) for q in points) if p is not None]
        xs = [p[0] for p in pixels]
        ys = [p[1] for p in pixels]
        return (max(0, int(min(xs)) - margin), max(0, int(min(ys)) - margin),
                min(self.width, int(max(xs)) + margin), min(self.height, int(max(ys)) + margin))


def turned(eye, target, angle):
    """The target after the camera's horizontal turn by angle radians (positive: to the right)."""
    vx = target[0] - eye[0]
    vz = target[2] - eye[2]
    return (eye[0] + math.cos(angle) * vx - math.sin(angle) * vz, target[1],
            eye[2] + math.sin(angle) * vx + math.cos(angle) * vz)


def flattened(point, plane, light):
    """point moved along the light's direction onto the plane through three points."""
    normal = _cross([plane[1][i] - plane[0][i] for i in range(3)], [plane[2][i] - plane[0][i] for i in range(3)])
    t = _dot([point[i] - plane[0][i] for i in range(3)], normal) / _dot(light, normal)
    return tuple(point[i] - t * light[i] for i in range(3))


def tilted(point, degrees):
    """point turned about the world x axis, as the raft is."""
    a = math.radians(degrees)
    x, y, z = point
    return (x, y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a))


def _dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _unit(v):
    length = math.sqrt(_dot(v, v))
    return tuple(c / length for c in v)
