console.log("avatars come later")
