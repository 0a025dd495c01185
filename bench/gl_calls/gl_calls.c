/* GL call counter: an LD_PRELOAD library that counts the process's calls of the GL functions
 * that read state back (glGet*, glIsEnabled) and of those that change the state the drawing
 * passes share (switches, texture binding, colour, normal, alpha test, blending, depth test,
 * scissor, attribute stack, polygon mode, texture environment and parameters). At exit it
 * writes the totals, one "name count" line each, after the lines "get <n>" and "state <n>".
 *
 *   GL_CALLS_OUT=<file>   where the totals go (standard error without it)
 *
 * per_frame.sh runs the frame benchmark under it twice, with more scene frames the second
 * time, and prints the difference per scene frame.
 */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
/* Each wrapper below carries the name and signature of a GL function, so the program's call lands
   here first. It looks up the next definition of that name once, adds one to its own slot and to
   one of the two totals, then forwards the arguments unchanged. The wrappers share only these
   counters, which the destructor prints when the library is torn down. They make no GL calls of
   their own beyond the forwarded one, so drawing behaves as it would without them. */
static long n_get, n_state;
static long c[64];
/* Filled by a slot's first call. A null entry means nothing was counted there, so gaps in the
   numbering, such as 6 to 9, print nothing. */
static const char* names[64];
/* Declares a static pointer local to the wrapper, so dlsym runs only while it is null. RTLD_NEXT
   skips this library's own definition; a default lookup could find the wrapper again and recurse.
   It expands to a declaration and a statement, so it belongs at the top of a function body, once
   per function. */
#define NEXT(name, type) \
    static type real;    \
    if (!real) real = (type)dlsym(RTLD_NEXT, #name)
/* The slot must be below 64 and belong to one function: two sharing it would add their counts
   together under whichever name was called last. The last statement has no semicolon, as the
   caller supplies it. */
#define GET(idx, name)  \
    c[idx]++;           \
    names[idx] = #name; \
    n_get++
/* Same slots as GET, so the two must not overlap: reads use 0 to 5, changes 10 to 33. */
#define ST(idx, name)   \
    c[idx]++;           \
    names[idx] = #name; \
    n_state++
__attribute__((destructor)) static void report(void) {
    const char* path = getenv("GL_CALLS_OUT");
    FILE* f = path ? fopen(path, "w") : stderr;
    /* If the file can't be opened, the totals are dropped without a message. */
    if (!f) return;
    fprintf(f, "get %ld\nstate %ld\n", n_get, n_state);
    /* Output follows slot order, not call order: two glEnable calls and then one glIsEnabled give
       "get 1", "state 2", "glIsEnabled 1", "glEnable 2". */
    for (int i = 0; i < 64; ++i)
        if (names[i]) fprintf(f, "%s %ld\n", names[i], c[i]);
    /* Standard error was not opened here, so it is left open. */
    if (path) fclose(f);
}
/* dlsym returns an untyped pointer, so the compiler can't check these types against the real
   functions; each must match its GL prototype. */
typedef void (*fv_t)(GLenum, GLfloat*);
typedef void (*iv_t)(GLenum, GLint*);
void glGetFloatv(GLenum p, GLfloat* v) {
    NEXT(glGetFloatv, fv_t);
    GET(0, glGetFloatv);
    real(p, v);
}
void glGetIntegerv(GLenum p, GLint* v) {
    NEXT(glGetIntegerv, iv_t);
    GET(1, glGetIntegerv);
    real(p, v);
}
typedef void (*bv_t)(GLenum, GLboolean*);
void glGetBooleanv(GLenum p, GLboolean* v) {
    NEXT(glGetBooleanv, bv_t);
    GET(2, glGetBooleanv);
    real(p, v);
}
typedef GLboolean (*ie_t)(GLenum);
GLboolean glIsEnabled(GLenum p) {
    NEXT(glIsEnabled, ie_t);
    GET(3, glIsEnabled);
    return real(p);
}
typedef void (*tpi_t)(GLenum, GLenum, GLint*);
void glGetTexParameteriv(GLenum a, GLenum b, GLint* v) {
    NEXT(glGetTexParameteriv, tpi_t);
    GET(4, glGetTexParameteriv);
    real(a, b, v);
}
typedef void (*tlpi_t)(GLenum, GLint, GLenum, GLint*);
void glGetTexLevelParameteriv(GLenum a, GLint l, GLenum b, GLint* v) {
    NEXT(glGetTexLevelParameteriv, tlpi_t);
    GET(5, glGetTexLevelParameteriv);
    real(a, l, b, v);
}
typedef void (*e_t)(GLenum);
/* Counts calls, not changes: enabling something already enabled still adds one. */
void glEnable(GLenum p) {
    NEXT(glEnable, e_t);
    ST(10, glEnable);
    real(p);
}
void glDisable(GLenum p) {
    NEXT(glDisable, e_t);
    ST(11, glDisable);
    real(p);
}
typedef void (*bt_t)(GLenum, GLuint);
void glBindTexture(GLenum a, GLuint t) {
    NEXT(glBindTexture, bt_t);
    ST(12, glBindTexture);
    real(a, t);
}
typedef void (*c4f_t)(GLfloat, GLfloat, GLfloat, GLfloat);
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    NEXT(glColor4f, c4f_t);
    ST(13, glColor4f);
    real(r, g, b, a);
}
typedef void (*c3ub_t)(GLubyte, GLubyte, GLubyte);
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) {
    NEXT(glColor3ub, c3ub_t);
    ST(14, glColor3ub);
    real(r, g, b);
}
typedef void (*c3f_t)(GLfloat, GLfloat, GLfloat);
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    NEXT(glColor3f, c3f_t);
    ST(15, glColor3f);
    real(r, g, b);
}
typedef void (*n3fv_t)(const GLfloat*);
void glNormal3fv(const GLfloat* v) {
    NEXT(glNormal3fv, n3fv_t);
    ST(16, glNormal3fv);
    real(v);
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    /* Borrows glColor3f's type, since both take three floats. */
    NEXT(glNormal3f, c3f_t);
    ST(17, glNormal3f);
    real(x, y, z);
}
typedef void (*af_t)(GLenum, GLclampf);
void glAlphaFunc(GLenum f, GLclampf r) {
    NEXT(glAlphaFunc, af_t);
    ST(18, glAlphaFunc);
    real(f, r);
}
typedef void (*bf_t)(GLenum, GLenum);
void glBlendFunc(GLenum a, GLenum b) {
    NEXT(glBlendFunc, bf_t);
    ST(19, glBlendFunc);
    real(a, b);
}
void glDepthFunc(GLenum f) {
    NEXT(glDepthFunc, e_t);
    ST(20, glDepthFunc);
    real(f);
}
typedef void (*sc_t)(GLint, GLint, GLsizei, GLsizei);
void glScissor(GLint a, GLint b, GLsizei w, GLsizei h) {
    NEXT(glScissor, sc_t);
    ST(21, glScissor);
    real(a, b, w, h);
}
typedef void (*pa_t)(GLbitfield);
void glPushAttrib(GLbitfield m) {
    NEXT(glPushAttrib, pa_t);
    ST(22, glPushAttrib);
    real(m);
}
typedef void (*v_t)(void);
/* One call counts once, however many values the pop restores. */
void glPopAttrib(void) {
    NEXT(glPopAttrib, v_t);
    ST(23, glPopAttrib);
    real();
}
typedef void (*c4ub_t)(GLubyte, GLubyte, GLubyte, GLubyte);
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    NEXT(glColor4ub, c4ub_t);
    ST(24, glColor4ub);
    real(r, g, b, a);
}
typedef void (*c4fv_t)(const GLfloat*);
void glColor4fv(const GLfloat* v) {
    NEXT(glColor4fv, c4fv_t);
    ST(25, glColor4fv);
    real(v);
}
void glColor3fv(const GLfloat* v) {
    /* The four-component type fits, because a pointer parameter doesn't carry the array's length. */
    NEXT(glColor3fv, c4fv_t);
    ST(26, glColor3fv);
    real(v);
}
void glColor3ubv(const GLubyte* v) {
    /* Local to the function, so later wrappers can reuse the name t for other signatures. */
    typedef void (*t)(const GLubyte*);
    NEXT(glColor3ubv, t);
    ST(27, glColor3ubv);
    real(v);
}
void glEnableClientState(GLenum p) {
    NEXT(glEnableClientState, e_t);
    ST(28, glEnableClientState);
    real(p);
}
void glDisableClientState(GLenum p) {
    NEXT(glDisableClientState, e_t);
    ST(29, glDisableClientState);
    real(p);
}
void glPolygonMode(GLenum a, GLenum b) {
    NEXT(glPolygonMode, bf_t);
    ST(30, glPolygonMode);
    real(a, b);
}
/* The last parameter can't be called c: it would hide the counter array that ST increments. */
void glTexEnvi(GLenum a, GLenum b, GLint c2) {
    typedef void (*t)(GLenum, GLenum, GLint);
    NEXT(glTexEnvi, t);
    ST(31, glTexEnvi);
    real(a, b, c2);
}
void glTexParameteri(GLenum a, GLenum b, GLint c2) {
    typedef void (*t)(GLenum, GLenum, GLint);
    NEXT(glTexParameteri, t);
    ST(32, glTexParameteri);
    real(a, b, c2);
}
void glDepthMask(GLboolean m) {
    typedef void (*t)(GLboolean);
    NEXT(glDepthMask, t);
    ST(33, glDepthMask);
    real(m);
}
