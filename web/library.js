// JavaScript the app links in: what SDL's audio reaches from its own
// JavaScript, kept in the build through a function that needs it.
mergeInto(LibraryManager.library, {
  pw_js_keep_sdl_needs__deps: ['$autoResumeAudioContext', '$dynCall'],
  pw_js_keep_sdl_needs: function () {},
});
