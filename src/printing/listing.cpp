// (the listing's lines and page layout arrive here)
